#include "widgets/edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Three edit boxes side by side; the middle one is the box under test.
class EditWindow : public QWidget
{
public:
    EditWindow()
    {
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        edit->setText(QStringLiteral("12345"));
    }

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
    for (int x = 0; x < edit->width(); ++x) {
        const QPoint point(x, edit->height() / 2);
        if (edit->cursorPositionAt(point) == index)
            return point;
    }
    return {};
}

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
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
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
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(edit, pointBefore(edit, 2)));
        break;
    }
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), selected);
    QTest::keyClick(edit, '9');
    QCOMPARE(edit->text(), afterTyping);
}

void TstEdit::keepsSelectionWhenTheWindowComesBack()
{
    TEdit *edit = m_window->edit;
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                      inWindow(edit, pointBefore(edit, 3)));
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 3);

    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QString());
    QCOMPARE(edit->cursorPosition(), 3);
}

QTEST_MAIN(TstEdit)
#include "tst_edit.moc"
