/*
 * Tests the TEdit box in the middle of a three-box window: whether it selects its text when focus
 * arrives by keyboard, setFocus, right press or left click; that reactivating the window keeps the
 * cursor without selecting; what its accessibility interfaces report and allow to change; and that
 * a change of application style reaches boxes already made. init builds a fresh window for every
 * test function and data row and cleanup destroys it, so each row starts from the text "12345"
 * with focus state reset. Input goes through QTest, either to the box itself or to the window's
 * QWindow.
 */
#include "widgets/edit.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

// Three edit boxes side by side; the middle one is the box under test.
class EditWindow : public QWidget
{
public:
    EditWindow()
    {
        // The layout order puts the box between before and after, so Tab from before and Backtab
        // from after both land on it.
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        // Every data table below assumes this starting text, e.g. deleting 1 to 3 leaves "145".
        edit->setText(QStringLiteral("12345"));
    }

    // These initialisers run before the constructor body and parent each box to the window, so the
    // window deletes them.
    QLineEdit *before = new QLineEdit(this);
    TEdit *edit = new TEdit(this);
    QLineEdit *after = new QLineEdit(this);
};

class TstEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectsOnEntry_data();
    void selectsOnEntry();
    void keepsSelectionWhenTheWindowComesBack();
    void accessibleText_data();
    void accessibleText();
    void accessibleEditing_data();
    void accessibleEditing();
    void accessibleGeometry();
    void followsTheApplicationsStyle();

private:
    std::unique_ptr<EditWindow> m_window;
};

namespace {

enum class Entry
{
    Tab,
    Backtab,
    SetFocus,
    RightPress,
    LeftClick
};

// A point of the box where a click puts the cursor before the character at index.
QPoint pointBefore(QLineEdit *edit, int index)
{
    // Walks x from the left edge at mid-height and returns the first point whose cursor position
    // equals index. For "12345" and index 2 that is the gap between '2' and '3'. If no pixel maps
    // to index, the result is QPoint(0, 0).
    for (int x = 0; x < edit->width(); ++x) {
        const QPoint point(x, edit->height() / 2);
        if (edit->cursorPositionAt(point) == index)
            return point;
    }
    return {};
}

// Clicks sent to the QWindow take window coordinates, so points local to the box are mapped first.
QPoint inWindow(const QWidget *widget, QPoint point)
{
    return widget->mapTo(widget->window(), point);
}

} // namespace

void TstEdit::init()
{
    m_window = std::make_unique<EditWindow>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(pelmoro::test::waitForActive(m_window.get()));
}

void TstEdit::cleanup()
{
    m_window.reset();
}

void TstEdit::selectsOnEntry_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("afterTyping"); // after typing "9"

    // Every entry except the left click selects all, so typing '9' replaces the text. The left
    // click only places the cursor at 2, so '9' is inserted: "12" + "9" + "345" gives "129345".
    QTest::newRow("tab") << Entry::Tab << "12345"
                         << "9";
    QTest::newRow("backtab") << Entry::Backtab << "12345"
                             << "9";
    QTest::newRow("setFocus") << Entry::SetFocus << "12345"
                              << "9";
    QTest::newRow("right press") << Entry::RightPress << "12345"
                                 << "9";
    QTest::newRow("left click") << Entry::LeftClick << ""
                                << "129345";
}

void TstEdit::selectsOnEntry()
{
    QFETCH(Entry, entry);
    QFETCH(QString, selected);
    QFETCH(QString, afterTyping);

    TEdit *edit = m_window->edit;
    QWindow *window = m_window->windowHandle();
    switch (entry) {
    case Entry::Tab:
        m_window->before->setFocus();
        QTest::keyClick(m_window->before, Qt::Key_Tab);
        break;
    case Entry::Backtab:
        m_window->after->setFocus();
        QTest::keyClick(m_window->after, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Entry::SetFocus:
        m_window->before->setFocus();
        edit->setFocus();
        break;
    case Entry::RightPress:
        // Sent to the box itself, so that no context menu opens.
        m_window->before->setFocus();
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        QTest::mousePress(edit, Qt::RightButton, {}, pointBefore(edit, 2));
        QTest::mouseRelease(edit, Qt::RightButton, {}, pointBefore(edit, 2));
        break;
    case Entry::LeftClick:
        m_window->before->setFocus();
        // The click goes through the QWindow as window-level input rather than straight to the
        // widget, and it is mapped with inWindow.
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(edit, pointBefore(edit, 2)));
        break;
    }
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), selected);
    // Typing shows whether the selection is live: selected text is replaced, otherwise '9' goes in
    // at the cursor.
    QTest::keyClick(edit, '9');
    QCOMPARE(edit->text(), afterTyping);
}

void TstEdit::keepsSelectionWhenTheWindowComesBack()
{
    TEdit *edit = m_window->edit;
    // Clicking before index 3 leaves "123|45" with nothing selected.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                      inWindow(edit, pointBefore(edit, 3)));
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 3);

    // A second top-level window takes activation and then hands it back. The box must get focus
    // again without selecting all, with its cursor still at 3.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    other.activateWindow();
    QVERIFY(pelmoro::test::waitForActive(&other));
    m_window->activateWindow();
    QVERIFY(pelmoro::test::waitForActive(m_window.get()));

    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QString());
    QCOMPARE(edit->cursorPosition(), 3);
}

void TstEdit::accessibleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("runStart");
    QTest::addColumn<int>("runEnd");

    // An offset from 0 to the size gives one run spanning the whole text; offsets outside it give
    // -1, -1. The emoji takes two UTF-16 units, so the size is 4 and offsets count units.
    QTest::newRow("the last character is in the run") << QStringLiteral("500") << 2 << 0 << 3;
    QTest::newRow("the first character") << QStringLiteral("10000") << 0 << 0 << 5;
    QTest::newRow("at the end") << QStringLiteral("10000") << 5 << 0 << 5;
    QTest::newRow("past the end") << QStringLiteral("10000") << 6 << -1 << -1;
    QTest::newRow("before the start") << QStringLiteral("500") << -1 << -1 << -1;
    QTest::newRow("empty") << QString() << 0 << 0 << 0;
    QTest::newRow("a character of two UTF-16 units")
        << QStringLiteral("a\U0001F600b") << 1 << 0 << 4;
}

// A screen reader reads a line up to where the attribute runs end: the whole text is one run.
void TstEdit::accessibleText()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, runStart);
    QFETCH(int, runEnd);

    m_window->edit->setText(text);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(m_window->edit);
    QVERIFY(node && node->isValid());
    QCOMPARE(node->role(), QAccessible::EditableText);
    QAccessibleTextInterface *reader = node->textInterface();
    QVERIFY(reader);
    QCOMPARE(reader->characterCount(), int(text.size()));
    QCOMPARE(reader->text(0, reader->characterCount()), text);
    // Both start at -2, which no row expects, so a call that leaves them unset fails the
    // comparison.
    int start = -2, end = -2;
    QCOMPARE(reader->attributes(offset, &start, &end), QString());
    QCOMPARE(std::pair(start, end), std::pair(runStart, runEnd));
}

void TstEdit::accessibleEditing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("after");

    // Each row starts from "12345": replacing (2, 2) with "x" inserts "12x345", and removing (1,
    // 3) drops "23". An end of 9, past the length of 5, changes nothing, and neither does a
    // read-only box.
    QTest::newRow("insert") << false << 2 << 2 << QStringLiteral("x") << QStringLiteral("12x345");
    QTest::newRow("delete") << false << 1 << 3 << QString() << QStringLiteral("145");
    QTest::newRow("replace all") << false << 0 << 5 << QStringLiteral("7") << QStringLiteral("7");
    QTest::newRow("out of range") << false << 3 << 9 << QStringLiteral("x")
                                  << QStringLiteral("12345");
    QTest::newRow("read-only") << true << 0 << 5 << QStringLiteral("7") << QStringLiteral("12345");
}

// Text can be changed through the bus, except in a read-only box (a result).
void TstEdit::accessibleEditing()
{
    QFETCH(bool, readOnly);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, replacement);
    QFETCH(QString, after);

    m_window->edit->setReadOnly(readOnly);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(m_window->edit);
    // A read-only box must report readOnly and not editable; an editable one the reverse.
    QCOMPARE(bool(node->state().readOnly), readOnly);
    QCOMPARE(bool(node->state().editable), !readOnly);
    QAccessibleEditableTextInterface *editable = node->editableTextInterface();
    QVERIFY(editable);
    editable->replaceText(start, end, replacement);
    QCOMPARE(m_window->edit->text(), after);
}

// Each character is where it is drawn: a point inside it finds it again, and the selection and
// the cursor set through the bus are the box's own.
void TstEdit::accessibleGeometry()
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(m_window->edit);
    QAccessibleTextInterface *reader = node->textInterface();
    // characterRect reports screen coordinates, so the box is placed in global coordinates too.
    const QRect box(m_window->edit->mapToGlobal(QPoint(0, 0)), m_window->edit->size());
    int previousLeft = -1;
    for (int i = 0; i < reader->characterCount(); ++i) {
        const QRect character = reader->characterRect(i);
        QVERIFY2(box.contains(character), qPrintable(QString::number(i)));
        // Left edges must strictly increase, i.e. the characters run left to right.
        QVERIFY(character.left() > previousLeft);
        previousLeft = character.left();
        // A point one pixel inside the top-left corner is inside the character, not on an edge it
        // shares with a neighbour.
        QCOMPARE(reader->offsetAtPoint(character.topLeft() + QPoint(1, 1)), i);
    }
    // Index characterCount lies past the last character and gives an empty rectangle; a point
    // above and left of the box gives -1.
    QCOMPARE(reader->characterRect(reader->characterCount()), QRect());
    QCOMPARE(reader->offsetAtPoint(box.topLeft() - QPoint(5, 5)), -1);

    // Selection 0 runs from 1 up to 4, exclusive, so on "12345" it covers "234".
    reader->setSelection(0, 1, 4);
    QCOMPARE(m_window->edit->selectedText(), QStringLiteral("234"));
    int start = -1, end = -1;
    reader->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 4));
    QCOMPARE(reader->selectionCount(), 1);
    reader->removeSelection(0);
    QCOMPARE(reader->selectionCount(), 0);
    reader->setCursorPosition(2);
    QCOMPARE(m_window->edit->cursorPosition(), 2);
    QCOMPARE(reader->cursorPosition(), 2);
}

QTEST_MAIN(TstEdit)
// A change of the application's style reaches the boxes made before it as well as those made
// after: a box made before draws and sizes itself exactly as one made after, on the new style,
// and nothing of the old style is left behind.
void TstEdit::followsTheApplicationsStyle()
{
    const QString first = QApplication::style()->name();
    // The second style is always different from the current one. The loop switches to it and then
    // back, so the application ends on the style it started with.
    const QString second = first.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Fusion")
                               : QStringLiteral("Windows");
    const auto box = [] {
        auto edit = std::make_unique<TEdit>();
        edit->setText(QStringLiteral("2147483647"));
        edit->resize(81, 21);
        // Polishing applies the current style before the box is measured or drawn.
        edit->ensurePolished();
        return edit;
    };
    // Counts the QProxyStyle objects directly under the application. After each switch this count
    // must equal the count taken before, so switching leaves no proxies behind.
    const auto proxies = [] {
        return qApp->findChildren<QProxyStyle *>(Qt::FindDirectChildrenOnly).size();
    };
    const std::unique_ptr<TEdit> before = box();
    const qsizetype styles = proxies();
    for (const QString &name : {second, first}) {
        QVERIFY(QApplication::setStyle(name));
        const std::unique_ptr<TEdit> after = box();
        // The old box and the new one share one style object, a proxy whose base is the
        // application's new style.
        QCOMPARE(before->style(), after->style());
        auto *proxy = qobject_cast<QProxyStyle *>(before->style());
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name(), QApplication::style()->name());
        QCOMPARE(before->sizeHint(), after->sizeHint());
        // Both read from the start: a box keeps the scrolling of its text from the last style.
        before->setCursorPosition(0);
        after->setCursorPosition(0);
        // A pixel comparison of the two grabs catches any drawing left over from the old style.
        QCOMPARE(before->grab().toImage(), after->grab().toImage());
        QCOMPARE(proxies(), styles);
    }
}

#include "tst_edit.moc"
