/*
 * These tests cover the about box TAboutdialog, parented to an owner window that is shown before
 * each test. init builds a fresh owner and dialog for every slot, so each one starts with a box
 * that has never been shown; cleanup destroys the owner, which takes the box with it. Static
 * checks read titles, sizes, fonts, geometry, accessible names and the memo's text. Interactive
 * checks either show the box with showActive or run it through exec() with runModal, whose timer
 * drives keys and clicks once the box is the active modal window. Each xxx_data slot supplies the
 * rows for the slot with the same name.
 */
#include "forms/about.h"
#include "identity/version.h"
#include "tests/support/doubledensity.h"
#include "widgets/image.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include <functional>
#include <memory>

namespace {

// The memo's lines as the user must see them, trailing spaces included.
const QStringList expectedMemoLines = {
    QStringLiteral("INUtility sviluppata x il mondo di "),
    QStringLiteral("www.example.org."),
    QStringLiteral("Programma completamente "),
    QStringLiteral("freeware."),
    QStringLiteral("Realizzazione NON retribuita."),
    QString(),
    QStringLiteral("Tomvar è l'ideatore e il realizzatore "),
    QStringLiteral("del programma."),
    QStringLiteral("Se avete bisogno anche voi di un "),
    QStringLiteral("programma su misura o "),
    QStringLiteral("semplicemente per info "),
    QStringLiteral("tomvar@example.org."),
    QString(),
    QStringLiteral("Buon Lavoro..."),
};

// toPlainText separates blocks with '\n', so joining the 14 lines (two of them empty) the same way
// gives the memo's whole text for direct comparison.
QString expectedMemoText()
{
    return expectedMemoLines.join(u'\n');
}

} // namespace

// A slot's failure cannot leak into the next one, because init and cleanup recreate the owner and
// the box around every slot.
class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void labels_data();
    void labels();
    void bevelAndButton();
    void picture();
    void pictureAtDoubleDensity();
    void accessibleNames_data();
    void accessibleNames();
    void announcedWithWhatItShows();
    void everyControlHasItsOwnName();
    void memoLines_data();
    void memoLines();
    void memoSettings();
    void centredOnScreen();

    void opensWithFocusOnOk();
    void focusKeys_data();
    void focusKeys();
    void closingKeys_data();
    void closingKeys();
    void clickOnOkCloses();
    void keysThatLeaveItOpen_data();
    void keysThatLeaveItOpen();
    void memoRejectsEditing_data();
    void memoRejectsEditing();
    void memoSelectsAndCopies();
    void memoScrolls();
    void hiddenNotDestroyed();
    void focusComesBack();
    void onlyOkCloses();
    void minimisedComesBack();
    void focusOnOkIsVisible();
    void focusInMemoIsVisible();

private:
    // Searches all descendants by objectName and returns null when a control is missing or has
    // another type; the QVERIFY(ok()) and QVERIFY(memo()) checks in init catch a renamed control
    // early.
    template <class T> T *control(const char *name) const
    {
        return m_dialog->findChild<T *>(QLatin1String(name));
    }
    QPushButton *ok() const { return control<QPushButton>("OKBtn"); }
    QPlainTextEdit *memo() const { return control<QPlainTextEdit>("Memo1"); }
    bool showActive();
    bool runModal(const std::function<void()> &whileOpen);

    // The box is always owned by a main window, as in the program.
    std::unique_ptr<QWidget> m_owner;
    // Not deleted here: the box is a Qt child of m_owner and is destroyed when the owner goes.
    TAboutdialog *m_dialog = nullptr;
};

void TestAbout::init()
{
    // The owner is shown and exposed before the box exists, so the box always opens over a visible
    // owner.
    m_owner = std::make_unique<QWidget>();
    m_owner->setGeometry(20, 30, 200, 150);
    m_owner->show();
    QVERIFY(pelmoro::test::waitForExposed(m_owner.get()));
    // Parenting to the owner makes the owner's destruction in cleanup delete the box as well.
    m_dialog = new TAboutdialog(m_owner.get());
    QVERIFY(ok());
    QVERIFY(memo());
}

void TestAbout::cleanup()
{
    // Destroying the owner deletes the box; the pointer is cleared so that no later code reaches a
    // deleted object.
    m_owner.reset();
    m_dialog = nullptr;
}

bool TestAbout::showActive()
{
    // Returns false if either wait times out; every caller wraps the call in QVERIFY.
    m_dialog->show();
    // A window shown over the active owner counts as active at once (the owner's activation
    // covers its transients), so wait for the application to have moved the activation as well.
    return pelmoro::test::waitForActive(m_dialog) &&
           pelmoro::test::waitFor([&] { return QApplication::activeWindow() == m_dialog; });
}

// Runs the box with exec(); whileOpen runs once it is the active modal window. False when it had
// not closed by the deadline (it is then closed by force) or never became active.
bool TestAbout::runModal(const std::function<void()> &whileOpen)
{
    // ran makes whileOpen run exactly once, even though the timer keeps firing for as long as
    // exec() runs.
    bool ran = false;
    bool forced = false;
    // The 5 s deadline starts here and covers the whole exec(), including the time whileOpen
    // takes.
    const QDeadlineTimer deadline(5000);
    QTimer poll;
    poll.setInterval(10);
    // The lambda captures ran, forced and the deadline by reference; all of them, and poll itself,
    // live on this frame until exec() has returned.
    connect(&poll, &QTimer::timeout, this, [&] {
        // Both checks are needed because the keys in whileOpen go to the focus widget, which is
        // only the box's control once the box is active as well as modal.
        if (!ran && QApplication::activeModalWidget() == m_dialog &&
            QApplication::activeWindow() == m_dialog) {
            ran = true;
            whileOpen();
            return;
        }
        // If whileOpen never closes the box (for example, a key that is meant to close it does
        // not), done(Rejected) ends exec() after 5 s, and forced makes the result false instead of
        // leaving the test hanging.
        if (deadline.hasExpired() && m_dialog->isVisible()) {
            forced = true;
            m_dialog->done(QDialog::Rejected);
        }
    });
    poll.start();
    // exec() runs a nested event loop until the box closes, and the poll timer fires inside it.
    m_dialog->exec();
    // True only when whileOpen ran and the box then closed on its own.
    return ran && !forced;
}

void TestAbout::window()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("About"));
    // Setting minimum and maximum equal to the size fixes the box at 233x338.
    QCOMPARE(m_dialog->size(), QSize(233, 338));
    QCOMPARE(m_dialog->minimumSize(), QSize(233, 338));
    QCOMPARE(m_dialog->maximumSize(), QSize(233, 338));
    QVERIFY(!m_dialog->isSizeGripEnabled());
    // The box must survive being closed; hiddenNotDestroyed reopens this same object.
    QVERIFY(!m_dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(m_dialog->backgroundRole(), QPalette::Window);

    const QFont font = m_dialog->font();
    // value(0) returns an empty string when there are no families, so the comparison fails rather
    // than indexing out of range.
    QCOMPARE(font.families().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pixelSize(), 11);
    QVERIFY(!font.bold());

    // The flags are read after showing so that windowHandle() has a native window to report.
    QVERIFY(showActive());
    // Only a title: no system menu, close, minimise, maximise or help box.
    const Qt::WindowFlags buttons = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint |
                                    Qt::WindowShadeButtonHint;
    // Both the widget's flags and the native window's flags are checked, so flags that never reach
    // the window system still fail the test.
    for (const Qt::WindowFlags flags :
         {m_dialog->windowFlags(), m_dialog->windowHandle()->flags()}) {
        // Masking with WindowType_Mask separates the window type from the hint bits tested below.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QCOMPARE(flags & buttons, Qt::WindowFlags());
    }
}

void TestAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");

    // Geometries are relative to the box, which the controls slot checks is every control's direct
    // parent.
    QTest::newRow("Bevel1") << "Bevel1"
                            << "QFrame" << QRect(8, 8, 217, 281);
    QTest::newRow("Image1") << "Image1"
                            << "TImage" << QRect(24, 16, 81, 97);
    QTest::newRow("OKBtn") << "OKBtn"
                           << "QPushButton" << QRect(79, 300, 75, 25);
    QTest::newRow("Memo1") << "Memo1"
                           << "QPlainTextEdit" << QRect(24, 128, 185, 145);
}

void TestAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);

    // isVisible is true only when the parent is shown too, so the box is shown first.
    QVERIFY(showActive());
    const auto *widget = m_dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), m_dialog);
    // className gives the exact class, so a subclass or a look-alike widget fails the test.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
}

void TestAbout::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("Label1") << "Label1"
                            << "Pelmoro" << QPoint(112, 16) << 16 << true;
    QTest::newRow("Label2") << "Label2"
                            << "by Tomvar" << QPoint(128, 64) << 13 << false;
    // The version macro joins the literal by adjacent-string concatenation, so the text follows
    // whatever version the build defines.
    QTest::newRow("Label3") << "Label3"
                            << "Versione " PELMORO_SHOWN_VERSION << QPoint(128, 96) << 11 << false;
}

void TestAbout::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, topLeft);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    QVERIFY(showActive());
    const auto *label = m_dialog->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), topLeft);
    QCOMPARE(label->font().families().value(0), QStringLiteral("Arial"));
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->font().bold(), bold);
    // Sized to its text in its own font, neither clipped nor padded.
    QCOMPARE(label->size(), label->sizeHint());
    // Checked separately from the size hint, so a label narrower than its own text still fails
    // even if the hint agrees with the size.
    QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->backgroundRole(), QPalette::Window);
    // An autofilled label painted with the dialog's Window colour blends with the box's
    // background.
    QCOMPARE(label->palette().color(QPalette::Window), m_dialog->palette().color(QPalette::Window));
}

void TestAbout::bevelAndButton()
{
    const auto *bevel = control<QFrame>("Bevel1");
    QVERIFY(bevel);
    QCOMPARE(bevel->frameShape(), QFrame::Box);
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);
    // Created first, so it lies behind every other control.
    QCOMPARE(m_dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0), bevel);

    QCOMPARE(ok()->text(), QStringLiteral("OK"));
    QVERIFY(ok()->isDefault());
    QCOMPARE(ok()->font().pixelSize(), 11);
    QCOMPARE(memo()->font().pixelSize(), 11);
}

void TestAbout::picture()
{
    const auto *image = control<TImage>("Image1");
    QVERIFY(image);
    QVERIFY(!image->picture().isNull());
    // The picture is 81x93 inside an 81x97 control; pictureAtDoubleDensity compares it at its own
    // size.
    QCOMPARE(image->picture().size(), QSize(81, 93));
}

// On a screen with two device pixels per logical one the picture is its 2x drawing, pixel for
// pixel, not the 1x one scaled up.
void TestAbout::pictureAtDoubleDensity()
{
    QVERIFY(showActive());
    // In the run at a scale factor of 2 the grab is the screen's own, not a rendering.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(m_dialog->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QImage shot = grabAtDoubleDensity(m_dialog);
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    const auto *image = control<TImage>("Image1");
    const QImage file = doubleDensityFile(QStringLiteral(":/pictures/about.jpg"));
    // 162x186 is exactly twice the 81x93 picture, so the file is the 2x drawing.
    QCOMPARE(file.size(), QSize(162, 186));
    // differenceFrom returns an empty string on a match and otherwise a description, which becomes
    // the failure message.
    const QString difference = differenceFrom(shot, image->pos(), file);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestAbout::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("Image1") << QStringLiteral("Image1") << int(QAccessible::Graphic)
                            << QStringLiteral("Pelmoro");
    QTest::newRow("OKBtn") << QStringLiteral("OKBtn") << int(QAccessible::Button)
                           << QStringLiteral("OK");
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << int(QAccessible::EditableText)
                           << QStringLiteral("Informazioni sul programma");
}

// A screen reader announces the box as it opens with its name, its author and its version, the
// three labels as they read.
void TestAbout::announcedWithWhatItShows()
{
    QVERIFY(showActive());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(m_dialog);
    QVERIFY(node && node->isValid());
    QCOMPARE(int(node->role()), int(QAccessible::Dialog));
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("About"));
    // The description joins the three label texts with ", " in their order on screen.
    QCOMPARE(node->text(QAccessible::Description),
             QStringLiteral("Pelmoro, by Tomvar, Versione " PELMORO_SHOWN_VERSION));
}

// The name is the control's own and is what the accessibility layer hands to a screen reader.
void TestAbout::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);

    QVERIFY(showActive());
    QWidget *widget = m_dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), accessibleName);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(node && node->isValid());
    QCOMPARE(node->text(QAccessible::Name), accessibleName);
    QCOMPARE(int(node->role()), role);
    // The control's node has the box's node as its direct parent, so it is not nested under some
    // other accessible object.
    QCOMPARE(node->parent()->object(), m_dialog);
}

void TestAbout::everyControlHasItsOwnName()
{
    QVERIFY(showActive());
    QStringList names;
    for (QWidget *widget : m_dialog->findChildren<QWidget *>()) {
        // Only these kinds of control need a name of their own; labels are left out because their
        // text is what gets read.
        const bool named = qobject_cast<QLineEdit *>(widget) ||
                           qobject_cast<QAbstractButton *>(widget) ||
                           qobject_cast<TImage *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
        // Hidden controls are skipped, since a screen reader never reaches them.
        if (!named || !widget->isVisible())
            continue;
        QVERIFY2(!widget->accessibleName().trimmed().isEmpty(), qPrintable(widget->objectName()));
        // A repeated name fails the test, naming the control that repeats it.
        QVERIFY2(!names.contains(widget->accessibleName()), qPrintable(widget->objectName()));
        names << widget->accessibleName();
    }
    // The picture, OK and the memo.
    QCOMPARE(names.size(), 3);
}

void TestAbout::memoLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    // Rows are numbered from 1 in their names, but the block index stored in each row starts at 0.
    for (int i = 0; i < expectedMemoLines.size(); ++i)
        QTest::addRow("line %d", i + 1) << i << expectedMemoLines.at(i);
}

void TestAbout::memoLines()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    // 14 blocks, one for each entry in expectedMemoLines, so an extra or merged line fails even
    // where the indexed line happens to match.
    QCOMPARE(memo()->document()->blockCount(), 14);
    QCOMPARE(memo()->document()->findBlockByNumber(line).text(), text);
}

void TestAbout::memoSettings()
{
    QVERIFY(showActive());
    QPlainTextEdit *m = memo();
    QCOMPARE(m->toPlainText(), expectedMemoText());
    QVERIFY(m->isReadOnly());
    QVERIFY(m->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(m->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(m->tabChangesFocus());
    // With the bar always on, its visibility does not depend on how long the text is.
    QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(m->verticalScrollBar()->isVisible());
    // Long lines wrap at the memo's width, so there is never anything to scroll sideways.
    QCOMPARE(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A horizontal maximum of 0 means there is no sideways scroll range at all.
    QCOMPARE(m->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!m->horizontalScrollBar()->isVisible());
}

void TestAbout::centredOnScreen()
{
    // Moved off centre between showings, it is centred again each time, on the owner's screen
    // rather than over the owner.
    const QRect area = m_owner->screen()->availableGeometry();
    // Two showings: the first checks initial placement, and the second checks that the move at the
    // end of the loop is undone.
    for (int showing = 1; showing <= 2; ++showing) {
        m_dialog->show();
        QVERIFY(pelmoro::test::waitForExposed(m_dialog));
        // frameGeometry includes the window frame. The 2-pixel Manhattan tolerance allows for
        // halving odd sizes: an offset of (1, 1) passes, (2, 1) fails.
        const QPoint offset = m_dialog->frameGeometry().center() - area.center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("showing %1 is off centre by (%2, %3)")
                                .arg(showing)
                                .arg(offset.x())
                                .arg(offset.y())));
        // Moved near the top-left corner before hiding, so the second showing only passes if the
        // box is centred again.
        m_dialog->move(area.topLeft() + QPoint(5, 5));
        m_dialog->hide();
    }
}

void TestAbout::opensWithFocusOnOk()
{
    QVERIFY(runModal([&] {
        QCOMPARE(QApplication::focusWidget(), ok());
        QTest::mouseClick(ok(), Qt::LeftButton);
    }));
}

void TestAbout::focusKeys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("to");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("Tab from OK") << "OKBtn" << int(Qt::Key_Tab) << none << "Memo1";
    // Qt::Key_Backtab carries Shift, as a real Shift+Tab does.
    QTest::newRow("Shift+Tab from OK") << "OKBtn" << int(Qt::Key_Backtab) << shift << "Memo1";
    QTest::newRow("Down from OK") << "OKBtn" << int(Qt::Key_Down) << none << "Memo1";
    QTest::newRow("Right from OK") << "OKBtn" << int(Qt::Key_Right) << none << "Memo1";
    QTest::newRow("Up from OK") << "OKBtn" << int(Qt::Key_Up) << none << "Memo1";
    QTest::newRow("Left from OK") << "OKBtn" << int(Qt::Key_Left) << none << "Memo1";
    QTest::newRow("Tab from memo") << "Memo1" << int(Qt::Key_Tab) << none << "OKBtn";
    QTest::newRow("Shift+Tab from memo") << "Memo1" << int(Qt::Key_Backtab) << shift << "OKBtn";
    // The memo keeps the arrow keys for moving through its text.
    QTest::newRow("Down in memo") << "Memo1" << int(Qt::Key_Down) << none << "Memo1";
    QTest::newRow("Up in memo") << "Memo1" << int(Qt::Key_Up) << none << "Memo1";
    QTest::newRow("Right in memo") << "Memo1" << int(Qt::Key_Right) << none << "Memo1";
    QTest::newRow("Left in memo") << "Memo1" << int(Qt::Key_Left) << none << "Memo1";
}

void TestAbout::focusKeys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, to);

    QVERIFY(showActive());
    auto *start = m_dialog->findChild<QWidget *>(from);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    // The key goes to the starting control, so the result reflects that control's own key
    // handling.
    QTest::keyClick(start, Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), m_dialog->findChild<QWidget *>(to));
    QVERIFY(m_dialog->isVisible());
}

void TestAbout::closingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // The keypad Enter is told apart from Return by KeypadModifier.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void TestAbout::closingKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QVERIFY2(runModal([&] {
                 QCOMPARE(QApplication::focusWidget(), ok());
                 // Return, keypad Enter and Space on OK must each end exec(); otherwise runModal
                 // reports the forced close.
                 QTest::keyClick(ok(), Qt::Key(key), modifiers);
             }),
             "the box stayed open");
    QVERIFY(m_dialog->isHidden());
}

void TestAbout::clickOnOkCloses()
{
    QVERIFY2(runModal([&] { QTest::mouseClick(ok(), Qt::LeftButton); }), "the box stayed open");
    QVERIFY(m_dialog->isHidden());
}

void TestAbout::keysThatLeaveItOpen_data()
{
    QTest::addColumn<bool>("inMemo");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Esc on OK") << false << int(Qt::Key_Escape) << none;
    QTest::newRow("Esc in memo") << true << int(Qt::Key_Escape) << none;
    QTest::newRow("Return in memo") << true << int(Qt::Key_Return) << none;
    QTest::newRow("keypad Enter in memo")
        << true << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestAbout::keysThatLeaveItOpen()
{
    QFETCH(bool, inMemo);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QVERIFY(runModal([&] {
        QCOMPARE(QApplication::focusWidget(), ok());
        if (inMemo) {
            // Tab moves the focus into the memo, so the key under test goes there rather than to
            // OK.
            QTest::keyClick(ok(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), memo());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        // Any close posted by the key is processed before the box's visibility is checked.
        QCoreApplication::processEvents();
        QVERIFY2(m_dialog->isVisible(), "the key closed the box");
        QCOMPARE(QApplication::activeModalWidget(), m_dialog);
        QCOMPARE(memo()->toPlainText(), expectedMemoText());
        // Clicking OK ends exec(); without it, runModal would close the box by force and return
        // false.
        QTest::mouseClick(ok(), Qt::LeftButton);
    }));
}

void TestAbout::memoRejectsEditing_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("typing") << QKeySequence(Qt::Key_X) << QString();
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace) << QString();
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << QString();
    // Only the paste row puts text on the clipboard, so a paste that got through would change the
    // memo.
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste) << QStringLiteral("pasted");
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << QString();
    QTest::newRow("undo") << QKeySequence(QKeySequence::Undo) << QString();
}

void TestAbout::memoRejectsEditing()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, clipboard);

    QVERIFY(showActive());
    QApplication::clipboard()->setText(clipboard);
    memo()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), memo());
    // With everything selected, any edit that got through would show at once.
    QTest::keySequence(memo(), QKeySequence::SelectAll);
    // selectedText writes each block break as one separator character, so a full selection has the
    // same length as the '\n'-joined text.
    QCOMPARE(memo()->textCursor().selectedText().size(), expectedMemoText().size());
    QTest::keySequence(memo(), keys);
    QCOMPARE(memo()->toPlainText(), expectedMemoText());
    // isModified also catches an edit that was made and then undone.
    QVERIFY(!memo()->document()->isModified());
}

void TestAbout::memoSelectsAndCopies()
{
    QVERIFY(showActive());
    QPlainTextEdit *m = memo();
    m->setFocus(Qt::TabFocusReason);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(m, QKeySequence::SelectAll);
    QTest::keySequence(m, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), expectedMemoText());

    // Keyboard selection from the start: Shift+Right picks the first letters.
    QTest::keySequence(m, QKeySequence::MoveToStartOfDocument);
    // Nine Shift+Right presses select nine characters, the length of "INUtility".
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(m, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(m->textCursor().selectedText(), QStringLiteral("INUtility"));

    // A double click picks a word with the mouse.
    QTextCursor second(m->document());
    second.setPosition(expectedMemoLines.at(0).size() + 5);
    QTest::mouseDClick(m->viewport(), Qt::LeftButton, {}, m->cursorRect(second).center());
    QCOMPARE(m->textCursor().selectedText(), QStringLiteral("example"));
    QTest::keySequence(m, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("example"));
}

void TestAbout::memoScrolls()
{
    QVERIFY(showActive());
    QPlainTextEdit *m = memo();
    QScrollBar *bar = m->verticalScrollBar();
    // The memo's text must overflow it, or the scrolling checks below would prove nothing.
    QVERIFY2(bar->maximum() > 0, "the text fits, so scrolling cannot be tried");
    QCOMPARE(bar->value(), 0);
    m->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m, Qt::Key_PageDown);
    QVERIFY(bar->value() > 0);
    QTest::keySequence(m, QKeySequence::MoveToEndOfDocument);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keySequence(m, QKeySequence::MoveToStartOfDocument);
    QCOMPARE(bar->value(), 0);
}

void TestAbout::hiddenNotDestroyed()
{
    // QPointer becomes null if the box is deleted, so the check after flushing deferred deletes
    // catches a deleteLater.
    const QPointer<TAboutdialog> dialog(m_dialog);
    int scrolled = 0;
    QVERIFY(runModal([&] {
        memo()->verticalScrollBar()->setValue(memo()->verticalScrollBar()->maximum());
        scrolled = memo()->verticalScrollBar()->value();
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(scrolled > 0);
    // Runs any pending deleteLater at once, instead of at some later return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    QVERIFY(dialog->isHidden());

    // The same box shows again, the memo where it was left.
    QVERIFY(runModal([&] {
        // The scroll position left before closing is kept, which shows the same widget was reused.
        QCOMPARE(memo()->verticalScrollBar()->value(), scrolled);
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(dialog);
}

void TestAbout::focusComesBack()
{
    // A close that does not come from OK (a window manager's close box or Alt+F4) is refused, so
    // the box can only be left from OK; it reopens on the control that last had the focus.
    QVERIFY(runModal([&] {
        QTest::keyClick(ok(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), memo());
        // close() returns false when the close event is ignored, which is how the refusal shows
        // here.
        QVERIFY(!m_dialog->close());
        QVERIFY(m_dialog->isVisible());
        QTest::keyClick(memo(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok());
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(m_dialog->isHidden());

    // OK had the focus when the box closed, so the box reopens with the focus on OK.
    QVERIFY(runModal([&] {
        QCOMPARE(QApplication::focusWidget(), ok());
        QTest::keyClick(ok(), Qt::Key_Space);
    }));
}

// A close that a window manager offers anyway (its close box, Alt+F4) is refused; OK still closes.
void TestAbout::onlyOkCloses()
{
    QVERIFY(runModal([&] {
        // The window system's close, as a close box or Alt+F4 sends it.
        QVERIFY(!m_dialog->windowHandle()->close());
        QVERIFY(!m_dialog->close());
        QVERIFY(m_dialog->isVisible());
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(m_dialog->isHidden());
}

// Minimised by a window manager's button, the modal box comes straight back, and OK works.
void TestAbout::minimisedComesBack()
{
    QVERIFY(runModal([&] {
        m_dialog->setWindowState(Qt::WindowMinimized);
        // QTRY_VERIFY polls with the event loop running, because the box is restored after the
        // state change is delivered.
        QTRY_VERIFY(!(m_dialog->windowState() & Qt::WindowMinimized));
        QVERIFY(m_dialog->isVisible());
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(m_dialog->isHidden());
}

// The focus on OK is drawn from the first showing on: the box looks different with the focus on
// OK than with it in the memo.
void TestAbout::focusOnOkIsVisible()
{
    QImage onOk;
    QImage inMemo;
    QVERIFY(runModal([&] {
        QCOMPARE(QApplication::focusWidget(), ok());
        onOk = ok()->grab().toImage();
        QTest::keyClick(ok(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), memo());
        // OK is grabbed again while the focus is in the memo; the two images differ only if the
        // focus on OK is drawn.
        inMemo = ok()->grab().toImage();
        // The focus goes back to OK first, because Return in the memo does not close the box.
        QTest::keyClick(memo(), Qt::Key_Tab);
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QVERIFY(!onOk.isNull());
    QVERIFY(onOk != inMemo);
}

// With the focus in the memo a frame runs along its whole edge, standing out at 3:1 or more from
// the dialog around it, and it goes again when the focus leaves.
void TestAbout::focusInMemoIsVisible()
{
    QImage onOk;
    QImage inMemo;
    QVERIFY(runModal([&] {
        onOk = memo()->grab().toImage();
        QTest::keyClick(ok(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), memo());
        inMemo = memo()->grab().toImage();
        QTest::keyClick(memo(), Qt::Key_Tab);
        QTest::keyClick(ok(), Qt::Key_Return);
    }));
    QCOMPARE(inMemo.size(), onOk.size());
    // The frame must stand out against the palette's Button colour.
    const QColor dialog = m_dialog->palette().color(QPalette::Button);
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            // The sRGB relative luminance: each channel is linearised and then weighted for green,
            // red and blue.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        // The ratio runs from 1 to 21: black on white gives (1 + 0.05) / (0 + 0.05) = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The outermost device pixels along every side, sampled every few pixels; the vertical
    // scroll bar inside the right edge does not cover the edge itself.
    const QRect edge = inMemo.rect();
    QList<QPoint> ring;
    // Samples every third pixel along the top and bottom rows, starting 2 pixels in so that the
    // corners are skipped.
    for (int x = 2; x < edge.width() - 2; x += 3)
        ring << QPoint(x, 0) << QPoint(x, edge.height() - 1);
    for (int y = 2; y < edge.height() - 2; y += 3)
        ring << QPoint(0, y) << QPoint(edge.width() - 1, y);
    // Counts edge pixels that look the same with and without the focus, so a frame that is always
    // drawn does not pass.
    int unchanged = 0;
    for (const QPoint at : ring) {
        const QColor focused = inMemo.pixelColor(at);
        QVERIFY2(contrast(focused, dialog) >= 3,
                 qPrintable(QStringLiteral("at %1, %2: %3 on %4, %5:1")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(focused.name(), dialog.name())
                                .arg(contrast(focused, dialog))));
        if (onOk.pixelColor(at) == focused)
            ++unchanged;
    }
    // Fewer than half the sampled edge pixels may be unchanged, so most of the frame must
    // disappear when the focus leaves.
    QVERIFY2(unchanged < ring.size() / 2,
             qPrintable(QStringLiteral("%1 of %2 edge pixels the same without the focus")
                            .arg(unchanged)
                            .arg(ring.size())));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
