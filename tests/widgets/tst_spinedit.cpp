/*
 * Exercises the level spin control through a shared test window. The tests cover how its text is
 * read as a value, how values are set and clamped, and how leaving the control rewrites an
 * out-of-range entry. They also cover how arrow keys, arrow clicks and held arrows step, which
 * typed keys and input-method commits are refused while pastes and accessibility edits are not,
 * and what a screen reader sees. Each test starts from a fresh SpinWindow that init builds, shows
 * and activates and cleanup destroys, so no focus, text or clipboard state passes between tests.
 * Data-driven tests pick a control by name through SpinWindow::control and take their rows from
 * their _data twins.
 */
#include "widgets/spinedit.h"

#include "rules/levels.h"

#include <QAccessible>
#include <QClipboard>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Ends of the 32-bit range the controls read, set and step within; used by the "largest" and
// "smallest" rows.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// QTest sends separate key events for Shift, Control, Alt and Meta when a key is sent with
// modifiers, so leaving them out keeps keysReachingWindow to the keys under test.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta;
}

} // namespace

// A plain edit box and the two kinds of level control: mpo limited to 1 ... 100, kpo without
// limits. The window notes every key that an unaccepting child lets through to it.
class SpinWindow : public QWidget
{
public:
    // Both controls start with the text "1". Later tests rely on it: arrowStepsOnReleaseOverIt
    // expects kpo to step from 1 to 2, and pasteIsNotFiltered expects focusing to select that "1".
    SpinWindow()
    {
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(other);
        layout->addWidget(mpo);
        layout->addWidget(kpo);
        mpo->setMinValue(1);
        mpo->setMaxValue(100);
        for (TSpinEdit *spin : {mpo, kpo}) {
            // A fixed, narrow size keeps the arrow layout and the text scrolling checked in
            // textStopsShortOfTheArrows independent of the share the layout would give each
            // control.
            spin->setFixedSize(57, 22);
            spin->setText(QStringLiteral("1"));
        }
    }

    // Any name other than "mpo" yields kpo, so a misspelt control name in a data row still runs,
    // against kpo.
    TSpinEdit *control(const QString &name) const { return name == u"mpo" ? mpo : kpo; }

    // Plain edit that takes the focus away from the level controls in the leaving and arrow tests;
    // parented to the window, so it is destroyed with it.
    QLineEdit *other = new QLineEdit(this);
    TSpinEdit *mpo = new TSpinEdit(this);
    TSpinEdit *kpo = new TSpinEdit(this);
    // Keys that reached the window, in arrival order; stepsByKeys and typingFilter check it to
    // tell keys a control consumed from keys it passed on.
    QList<int> keysReachingWindow;

protected:
    // Reached only when the focused child ignored the key, since Qt then offers the event to the
    // parent; as this override never calls ignore(), the key goes no further up.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!isModifierKey(event->key()))
            keysReachingWindow.append(event->key());
    }
};

// Each private slot is a test run between init and cleanup, and each slot ending in _data supplies
// the rows for the slot of the same name.
class TstSpinEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void accessibleValue_data();
    void accessibleValue();
    void accessibleTextEditing();
    void accessibleArrows_data();
    void accessibleArrows();

    void reading_data();
    void reading();
    void setting_data();
    void setting();
    void leaving_data();
    void leaving();
    void stepsByKeys_data();
    void stepsByKeys();
    void keyAutoRepeatStepsEachTime();
    void arrowClicks_data();
    void arrowClicks();
    void arrowStepsOnReleaseOverIt();
    void arrowPressLeavesTheFocusedControl();
    void arrowHeldRepeatsWhilePointerStaysOnIt();
    void typingFilter_data();
    void typingFilter();
    void inputMethodCommitIsFiltered_data();
    void inputMethodCommitIsFiltered();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void cutWorks();
    void textStopsShortOfTheArrows();

private:
    // Owns the window for one test; reset in cleanup so the widgets are gone before the next init
    // builds new ones.
    std::unique_ptr<SpinWindow> m_window;
};

namespace {

// The mouse functions used on the window's QWindow take window coordinates, so a point inside a
// child is mapped up first. Sending through the window lets normal routing pick the widget under
// the point, as a real click does.
QPoint inWindow(const QWidget *widget, QPoint point)
{
    return widget->mapTo(widget->window(), point);
}

// Focus by a command (everything selected), then the cursor to the end of the text.
void focusAtEnd(TSpinEdit *spin)
{
    // The key below only reaches the control if it really has the focus. A failing QVERIFY returns
    // from this helper only, so the calling test carries on after the failure is recorded.
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    QTest::keyClick(spin, Qt::Key_End);
    // End moves the cursor past the last character and drops the selection, so keys sent next are
    // appended instead of replacing the text.
    QCOMPARE(spin->selectedText(), QString());
}

// Opens the box's context menu with a right press and clicks the menu entry of the given
// standard action once the menu is up.
bool pasteByContextMenu(QLineEdit *edit)
{
    // Set inside the poll when a paste entry was clicked, and returned by the helper.
    bool clicked = false;
    QElapsedTimer deadline;
    deadline.start();
    // The poll fires from whichever event loop is running, including one the menu may run while
    // open. The menu can therefore be found and clicked from the timer whether or not the right
    // press returns before the menu closes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            // With no popup after five seconds the poll gives up and the helper returns false.
            if (deadline.elapsed() > 5000)
                poll.stop();
            return;
        }
        poll.stop();
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            // An entry counts as paste by its object name or by a text beginning with the mnemonic
            // form; the first match is clicked at its centre and the poll ends.
            if (action->objectName() == u"edit-paste" || action->text().startsWith(u"&Paste")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                clicked = true;
                return;
            }
        }
        // No paste entry was found: the menu is closed so the test does not hang on an open popup,
        // and clicked stays false.
        menu->close();
    });
    poll.start(10);
    const QPoint point = inWindow(edit, QPoint(5, edit->height() / 2));
    // Both halves of the right click go to the window at the mapped point, so the box gets it
    // through normal routing.
    QTest::mousePress(edit->window()->windowHandle(), Qt::RightButton, {}, point);
    QTest::mouseRelease(edit->window()->windowHandle(), Qt::RightButton, {}, point);
    // Spins the event loop until the poll stops, capped at six seconds, one past the poll's own
    // limit, so the helper always returns.
    while (poll.isActive() && deadline.elapsed() < 6000)
        QTest::qWait(10);
    return clicked;
}

} // namespace

void TstSpinEdit::init()
{
    // Clearing first keeps text copied or cut by an earlier test from being pasted in this one.
    QGuiApplication::clipboard()->clear();
    m_window = std::make_unique<SpinWindow>();
    m_window->show();
    m_window->activateWindow();
    // Keyboard focus, and the focus loss the leaving tests rely on, only take effect in the active
    // window, so no test starts until the window is active.
    QVERIFY(pelmoro::test::waitForActive(m_window.get()));
}

void TstSpinEdit::cleanup()
{
    m_window.reset();
}

void TstSpinEdit::accessibleValue_data()
{
    // Columns: the control, its starting text, the value and limits the accessible interface
    // should report, a value to set through it, and the text the control should then show.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("afterSetting");

    // kpo has no limits, so the limits it reports are the ends of the 32-bit range.
    constexpr int lowest = std::numeric_limits<std::int32_t>::min();
    constexpr int highest = std::numeric_limits<std::int32_t>::max();
    // Setting 150 on mpo goes through the setting rule: 150 is above 100, so the text becomes
    // "100".
    QTest::newRow("mpo, set above its maximum") << QStringLiteral("mpo") << QStringLiteral("7") << 7
                                                << 1 << 100 << 150 << QStringLiteral("100");
    QTest::newRow("mpo, empty reads as its minimum")
        << QStringLiteral("mpo") << QString() << 1 << 1 << 100 << 0 << QStringLiteral("1");
    QTest::newRow("kpo, no limits") << QStringLiteral("kpo") << QStringLiteral("-3") << -3 << lowest
                                    << highest << -200000 << QStringLiteral("-200000");
    // An unreadable text on kpo reports a current value of 0, as in the reading rows, while its
    // limits stay the 32-bit ends; setting 2 then replaces "1.5" with "2".
    QTest::newRow("kpo, a decimal text reads as its minimum")
        << QStringLiteral("kpo") << QStringLiteral("1.5") << 0 << lowest << highest << 2
        << QStringLiteral("2");
    // A word on mpo reads as 1, its minimum; setting 3, inside 1 ... 100, gives "3".
    QTest::newRow("mpo, a pasted word reads as its minimum")
        << QStringLiteral("mpo") << QStringLiteral("abc") << 1 << 1 << 100 << 3
        << QStringLiteral("3");
}

// A screen reader sees a spin button whose value is the value read, with its limits, and sets
// it by the setting rule.
void TstSpinEdit::accessibleValue()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, current);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, set);
    QFETCH(QString, afterSetting);

    TSpinEdit *spin = m_window->control(name);
    spin->setText(text);
    // The interface is looked up for the control widget itself, so whatever accessible object it
    // registers is the one under test.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(spin);
    QVERIFY(node && node->isValid());
    QCOMPARE(node->role(), QAccessible::SpinBox);
    QAccessibleValueInterface *value = node->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), current);
    QCOMPARE(value->minimumValue().toInt(), minimum);
    QCOMPARE(value->maximumValue().toInt(), maximum);
    QCOMPARE(node->text(QAccessible::Value), text);
    // The text as typed, beside the value it reads as, in one run of attributes.
    QAccessibleTextInterface *typed = node->textInterface();
    QVERIFY(typed);
    QCOMPARE(typed->text(0, typed->characterCount()), text);
    // -2 is not a valid offset, so if both ends change, the call wrote them. The expected run
    // covers the whole text from 0 to its length, for example 0 ... 3 for "abc".
    int start = -2, end = -2;
    typed->attributes(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(text.size())));
    QVERIFY(node->editableTextInterface());
    QVERIFY(node->state().editable);
    // Writes the value as a screen reader would. Both the widget text and the accessible text must
    // then show the clamped result, for example "100" after 150 on mpo.
    value->setCurrentValue(set);
    QCOMPARE(spin->text(), afterSetting);
    QCOMPARE(typed->text(0, typed->characterCount()), afterSetting);
}

// Text typed in through the bus is not filtered, as a paste is not.
void TstSpinEdit::accessibleTextEditing()
{
    TSpinEdit *spin = m_window->control(QStringLiteral("kpo"));
    spin->setText(QStringLiteral("15"));
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(spin);
    QAccessibleEditableTextInterface *editable = node->editableTextInterface();
    QVERIFY(editable);
    // Inserting "x" at offset 1 of "15" gives "1x5", untouched by the typing filter; kpo reads
    // that as 0.
    editable->insertText(1, QStringLiteral("x"));
    QCOMPARE(spin->text(), QStringLiteral("1x5"));
    QCOMPARE(spin->value(), 0);
    // Replacing characters 0 to 3, all of "1x5", with "42" makes the text readable again.
    editable->replaceText(0, 3, QStringLiteral("42"));
    QCOMPARE(spin->value(), 42);
}

void TstSpinEdit::accessibleArrows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("mpo up") << QStringLiteral("mpo") << true << QStringLiteral("4")
                            << QStringLiteral("5");
    QTest::newRow("mpo up at its maximum")
        << QStringLiteral("mpo") << true << QStringLiteral("100") << QStringLiteral("100");
    QTest::newRow("kpo down below 0")
        << QStringLiteral("kpo") << false << QStringLiteral("0") << QStringLiteral("-1");
}

// The arrows are push buttons to a screen reader, and pressing one steps like a click: the
// focus moves into the control first.
void TstSpinEdit::accessibleArrows()
{
    QFETCH(QString, name);
    QFETCH(bool, up);
    QFETCH(QString, before);
    QFETCH(QString, after);

    TSpinEdit *spin = m_window->control(name);
    spin->setText(before);
    // The focus starts on the plain edit, so the check at the end shows that the press action, not
    // the test, moved it into the control.
    m_window->other->setFocus();
    QAccessibleInterface *arrow =
        QAccessible::queryAccessibleInterface(up ? spin->upButton() : spin->downButton());
    QVERIFY(arrow && arrow->isValid());
    QCOMPARE(arrow->role(), QAccessible::Button);
    // The names are compared as exact strings, so a change to the arrows' labels must be made here
    // too.
    QCOMPARE(arrow->text(QAccessible::Name),
             up ? QStringLiteral("Aumenta") : QStringLiteral("Diminuisci"));
    // The arrow's accessible parent must be the control, so a screen reader finds the arrows
    // within the spin button.
    QCOMPARE(arrow->parent()->object(), spin);
    QAccessibleActionInterface *actions = arrow->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The step is checked right after the action. The focus is checked with QTRY_VERIFY, which
    // retries up to its default timeout, so it may arrive later through the event loop.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spin->text(), after);
    QTRY_VERIFY(spin->hasFocus());
}

void TstSpinEdit::reading_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // Each row is a control, a text set on it, and the value it should read. Empty or unreadable
    // text reads as 1 on mpo and 0 on kpo; a readable value comes back as is, even outside mpo's
    // limits.
    QTest::newRow("mpo empty reads the minimum") << "mpo"
                                                 << "" << 1;
    QTest::newRow("kpo empty reads the minimum") << "kpo"
                                                 << "" << 0;
    QTest::newRow("mpo letters") << "mpo"
                                 << "abc" << 1;
    QTest::newRow("mpo above the maximum, not clamped") << "mpo"
                                                        << "150" << 150;
    QTest::newRow("mpo below the minimum, not clamped") << "mpo"
                                                        << "0" << 0;
    QTest::newRow("mpo negative") << "mpo"
                                  << "-5" << -5;
    QTest::newRow("kpo plus sign") << "kpo"
                                   << "+12" << 12;
    // Leading spaces are skipped, but a trailing space makes the text unreadable: "  7" reads 7,
    // while "7 " reads 0.
    QTest::newRow("kpo leading spaces") << "kpo"
                                        << "  7" << 7;
    QTest::newRow("kpo trailing space") << "kpo"
                                        << "7 " << 0;
    // A leading "$" marks hexadecimal: "$10" reads 16.
    QTest::newRow("kpo hexadecimal") << "kpo"
                                     << "$10" << 16;
    // Hexadecimal is taken as 32 bits and wraps into the signed range, so all bits set reads -1.
    QTest::newRow("kpo hexadecimal all ones") << "kpo"
                                              << "$FFFFFFFF" << -1;
    QTest::newRow("kpo decimal point") << "kpo"
                                       << "1.5" << 0;
    QTest::newRow("kpo decimal comma") << "kpo"
                                       << "1,5" << 0;
    QTest::newRow("kpo largest") << "kpo"
                                 << "2147483647" << kInt32Max;
    QTest::newRow("kpo smallest") << "kpo"
                                  << "-2147483648" << kInt32Min;
    // One past the largest 32-bit value does not read at all, so kpo gives 0 rather than a wrapped
    // number; one below the smallest likewise gives mpo's 1.
    QTest::newRow("kpo one too large") << "kpo"
                                       << "2147483648" << 0;
    QTest::newRow("mpo one too small") << "mpo"
                                       << "-2147483649" << 1;
    // Only ASCII digits count: the digits of other scripts make the text unreadable, giving mpo's
    // 1.
    QTest::newRow("mpo arabic-indic digits") << "mpo" << QString::fromUtf8("\u0661\u0662") << 1;
    QTest::newRow("mpo fullwidth digit") << "mpo" << QString::fromUtf8("\uFF15") << 1;
}

void TstSpinEdit::reading()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, value);

    TSpinEdit *spin = m_window->control(control);
    // Reading never rewrites the text: it must come back exactly as set, neither clamped nor
    // normalised.
    spin->setText(text);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), text);
}

void TstSpinEdit::setting_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("mpo inside") << "mpo" << 50 << "50";
    QTest::newRow("mpo maximum") << "mpo" << 100 << "100";
    // Setting clamps to the limits: 150 on mpo gives "100", while 0 and the smallest int both give
    // "1".
    QTest::newRow("mpo above the maximum") << "mpo" << 150 << "100";
    QTest::newRow("mpo below the minimum") << "mpo" << 0 << "1";
    QTest::newRow("mpo smallest") << "mpo" << kInt32Min << "1";
    QTest::newRow("kpo large, no limits") << "kpo" << 150 << "150";
    QTest::newRow("kpo negative, no limits") << "kpo" << -1 << "-1";
    QTest::newRow("kpo largest") << "kpo" << kInt32Max << "2147483647";
    QTest::newRow("kpo smallest") << "kpo" << kInt32Min << "-2147483648";
}

void TstSpinEdit::setting()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, text);

    TSpinEdit *spin = m_window->control(control);
    // The text starts unreadable, so each row shows that setValue replaces whatever text was
    // there.
    spin->setText(QStringLiteral("junk"));
    spin->setValue(value);
    QCOMPARE(spin->text(), text);
}

namespace {
// The ways the leaving test takes a control out of use: three move the focus elsewhere, and one
// only deactivates the window.
enum class Leave
{
    Tab,
    ClickElsewhere,
    SetFocusElsewhere,
    WindowDeactivated
};
}

void TstSpinEdit::leaving_data()
{
    QTest::addColumn<QString>("control");
    // typed goes through the typing filter key by key. pasted goes in through the clipboard, which
    // is not filtered, so rows can put letters and decimal points in.
    QTest::addColumn<QString>("typed");  // typed key by key
    QTest::addColumn<QString>("pasted"); // then pasted after it
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<QString>("text");

    // Leaving with a readable value outside the limits clamps the text: 150 becomes "100".
    QTest::newRow("mpo 150 tab") << "mpo"
                                 << "150"
                                 << "" << Leave::Tab << "100";
    QTest::newRow("mpo 0 tab") << "mpo"
                               << "0"
                               << "" << Leave::Tab << "1";
    // "-0" reads as 0, below mpo's minimum, so leaving rewrites it to "1".
    QTest::newRow("mpo -0 tab") << "mpo"
                                << "-0"
                                << "" << Leave::Tab << "1";
    QTest::newRow("mpo 100 tab") << "mpo"
                                 << "100"
                                 << "" << Leave::Tab << "100";
    // A value inside the limits is left as typed: "+50" is not normalised to "50".
    QTest::newRow("mpo +50 tab keeps its text") << "mpo"
                                                << "+50"
                                                << "" << Leave::Tab << "+50";
    QTest::newRow("mpo 150 click elsewhere") << "mpo"
                                             << "150"
                                             << "" << Leave::ClickElsewhere << "100";
    QTest::newRow("mpo 150 setFocus elsewhere") << "mpo"
                                                << "150"
                                                << "" << Leave::SetFocusElsewhere << "100";
    // Deactivating the window leaves the control as the window's focus widget, so nothing is
    // clamped and "150" stays.
    QTest::newRow("mpo 150 window deactivated") << "mpo"
                                                << "150"
                                                << "" << Leave::WindowDeactivated << "150";
    // An empty text is not filled in with the minimum on leaving.
    QTest::newRow("mpo empty") << "mpo"
                               << ""
                               << "" << Leave::Tab << "";
    QTest::newRow("mpo letters stay") << "mpo"
                                      << ""
                                      << "abc" << Leave::Tab << "abc";
    // "1" followed by the pasted ".5" gives "1.5", which does not read, so the text is left alone.
    QTest::newRow("mpo decimal stays") << "mpo"
                                       << "1"
                                       << ".5" << Leave::Tab << "1.5";
    // Hexadecimal is clamped too: "$FF" reads 255, above 100, so the text becomes "100".
    QTest::newRow("mpo hexadecimal above") << "mpo"
                                           << ""
                                           << "$FF" << Leave::Tab << "100";
    // A number beyond 32 bits does not read, so it stays as typed instead of being clamped to 100.
    QTest::newRow("mpo out of 32 bits stays") << "mpo"
                                              << "2147483648"
                                              << "" << Leave::Tab << "2147483648";
    // kpo has no limits, so leaving never changes its readable values.
    QTest::newRow("kpo 150 tab") << "kpo"
                                 << "150"
                                 << "" << Leave::Tab << "150";
    QTest::newRow("kpo -7 tab") << "kpo"
                                << "-7"
                                << "" << Leave::Tab << "-7";
}

void TstSpinEdit::leaving()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(Leave, leave);
    QFETCH(QString, text);

    TSpinEdit *spin = m_window->control(control);
    spin->setFocus();
    // Focusing selected the whole text, so Delete empties the box and every row starts from
    // nothing.
    QTest::keyClick(spin, Qt::Key_Delete); // the whole text is selected
    QTest::keyClicks(spin, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        // Ctrl+V pastes at the cursor, after the typed part; the check below confirms the box
        // holds both parts unfiltered.
        QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(spin->text(), typed + pasted);

    // Declared before the switch so it stays shown and active until the final check, keeping the
    // main window inactive while the text is compared.
    QWidget elsewhere;
    switch (leave) {
    case Leave::Tab:
        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY(!spin->hasFocus());
        break;
    case Leave::ClickElsewhere:
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          inWindow(m_window->other, QPoint(5, 5)));
        QVERIFY(m_window->other->hasFocus());
        break;
    case Leave::SetFocusElsewhere:
        m_window->other->setFocus();
        QVERIFY(m_window->other->hasFocus());
        break;
    case Leave::WindowDeactivated:
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(pelmoro::test::waitForActive(&elsewhere));
        // The inactive window's focus widget is still the control, so this row leaves without any
        // focus change at all.
        QCOMPARE(m_window->focusWidget(), spin);
        break;
    }
    QCOMPARE(spin->text(), text);
}

void TstSpinEdit::stepsByKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    // Each row steps once from a start text. The start is read by the reading rule, moved one up
    // or down, clamped to the limits, and written back in plain decimal.
    QTest::newRow("mpo up") << "mpo"
                            << "50" << int(Qt::Key_Up) << "51";
    QTest::newRow("mpo down") << "mpo"
                              << "50" << int(Qt::Key_Down) << "49";
    QTest::newRow("mpo up at the maximum") << "mpo"
                                           << "100" << int(Qt::Key_Up) << "100";
    QTest::newRow("mpo down at the minimum") << "mpo"
                                             << "1" << int(Qt::Key_Down) << "1";
    // From above the limits both directions land on the maximum: 150 + 1 = 151 and 150 - 1 = 149
    // both clamp to 100.
    QTest::newRow("mpo up from above") << "mpo"
                                       << "150" << int(Qt::Key_Up) << "100";
    QTest::newRow("mpo down from above") << "mpo"
                                         << "150" << int(Qt::Key_Down) << "100";
    // -5 + 1 = -4, which is below 1, so the result is "1".
    QTest::newRow("mpo up from below") << "mpo"
                                       << "-5" << int(Qt::Key_Up) << "1";
    // "abc" reads as 1 on mpo, so Up gives 2; on kpo the same text reads as 0, so Up gives 1.
    QTest::newRow("mpo up from letters") << "mpo"
                                         << "abc" << int(Qt::Key_Up) << "2";
    QTest::newRow("mpo down from empty") << "mpo"
                                         << "" << int(Qt::Key_Down) << "1";
    // "$a" reads 10, so Up gives 11, written in decimal.
    QTest::newRow("mpo up from hexadecimal") << "mpo"
                                             << "$a" << int(Qt::Key_Up) << "11";
    QTest::newRow("kpo down from 0") << "kpo"
                                     << "0" << int(Qt::Key_Down) << "-1";
    QTest::newRow("kpo up from empty") << "kpo"
                                       << "" << int(Qt::Key_Up) << "1";
    QTest::newRow("kpo up from letters") << "kpo"
                                         << "abc" << int(Qt::Key_Up) << "1";
    // "$FFFFFFFF" reads -1, so Up gives 0.
    QTest::newRow("kpo up from all ones") << "kpo"
                                          << "$FFFFFFFF" << int(Qt::Key_Up) << "0";
    QTest::newRow("kpo up to the largest") << "kpo"
                                           << "2147483646" << int(Qt::Key_Up) << "2147483647";
    // No wrap-around at the ends of the 32-bit range: the value stays, in plain decimal.
    QTest::newRow("kpo up at the largest") << "kpo"
                                           << "2147483647" << int(Qt::Key_Up) << "2147483647";
    QTest::newRow("kpo up at the largest in hexadecimal")
        << "kpo"
        << "$7FFFFFFF" << int(Qt::Key_Up) << "2147483647";
    QTest::newRow("kpo down at the smallest")
        << "kpo"
        << "-2147483648" << int(Qt::Key_Down) << "-2147483648";
    QTest::newRow("kpo down at the smallest in hexadecimal")
        << "kpo"
        << "$80000000" << int(Qt::Key_Down) << "-2147483648";
}

void TstSpinEdit::stepsByKeys()
{
    QFETCH(QString, control);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, text);

    TSpinEdit *spin = m_window->control(control);
    spin->setText(start);
    focusAtEnd(spin);
    // The stored int is cast back to a key. The control must take the key itself, as the empty
    // keysReachingWindow check below confirms.
    QTest::keyClick(spin, Qt::Key(key));
    QCOMPARE(spin->text(), text);
    // Typing replaces the stepped value.
    QCOMPARE(spin->selectedText(), text);
    // The window never sees the arrow keys of a level control.
    QVERIFY(m_window->keysReachingWindow.isEmpty());
}

void TstSpinEdit::keyAutoRepeatStepsEachTime()
{
    TSpinEdit *kpo = m_window->kpo;
    kpo->setText(QStringLiteral("0"));
    kpo->setFocus();
    // One real press, three auto-repeat presses (the last argument of simulateEvent marks a
    // repeat), then a release. Each press, repeated or not, steps once, so 0 goes to -4.
    QTest::keyPress(kpo, Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::simulateEvent(kpo, true, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QTest::keyRelease(kpo, Qt::Key_Down);
    QCOMPARE(kpo->text(), QStringLiteral("-4"));
}

namespace {
enum class Arrow
{
    Up,
    Down
};
enum class Click
{
    Left,
    Right,
    Double
};
} // namespace

void TstSpinEdit::arrowClicks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("start");
    QTest::addColumn<Arrow>("arrow");
    QTest::addColumn<Click>("click");
    QTest::addColumn<QString>("text");

    // Each row is a start text, an arrow, a kind of click, and the text after it; every click
    // lands at the arrow's centre.
    QTest::newRow("mpo up") << "mpo"
                            << "5" << Arrow::Up << Click::Left << "6";
    QTest::newRow("mpo down") << "mpo"
                              << "5" << Arrow::Down << Click::Left << "4";
    QTest::newRow("mpo up at the maximum") << "mpo"
                                           << "100" << Arrow::Up << Click::Left << "100";
    QTest::newRow("mpo down at the minimum") << "mpo"
                                             << "1" << Arrow::Down << Click::Left << "1";
    QTest::newRow("kpo down from 0") << "kpo"
                                     << "0" << Arrow::Down << Click::Left << "-1";
    QTest::newRow("kpo up from letters") << "kpo"
                                         << "abc" << Arrow::Up << Click::Left << "1";
    // A right click neither steps nor starts a repeat, yet the checks below still require it to
    // move the focus into the control.
    QTest::newRow("kpo right click does not step") << "kpo"
                                                   << "5" << Arrow::Up << Click::Right << "5";
    // Each of the two clicks of a double click steps, so 5 goes to 7.
    QTest::newRow("kpo double click steps twice") << "kpo"
                                                  << "5" << Arrow::Up << Click::Double << "7";
}

void TstSpinEdit::arrowClicks()
{
    QFETCH(QString, control);
    QFETCH(QString, start);
    QFETCH(Arrow, arrow);
    QFETCH(Click, click);
    QFETCH(QString, text);

    TSpinEdit *spin = m_window->control(control);
    spin->setText(start);
    // The focus starts on the plain edit, so the checks below show that clicking an arrow moves
    // the focus into the control and selects its new text.
    m_window->other->setFocus();
    QWidget *button = arrow == Arrow::Up ? spin->upButton() : spin->downButton();
    QWindow *window = m_window->windowHandle();
    // The centre of the arrow's own rectangle, mapped into window coordinates for the QWindow
    // mouse functions.
    const QPoint point = inWindow(button, button->rect().center());
    switch (click) {
    case Click::Left:
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        break;
    case Click::Right:
        QTest::mouseClick(window, Qt::RightButton, {}, point);
        break;
    case Click::Double:
        QTest::mouseDClick(window, Qt::LeftButton, {}, point);
        break;
    }
    QCOMPARE(spin->text(), text);
    QVERIFY(spin->hasFocus());
    QCOMPARE(spin->selectedText(), text);
    if (click == Click::Right) {
        // Nor does it start the repeat: nothing is held.
        QTest::qWait(600);
        QCOMPARE(spin->text(), text);
    }
}

void TstSpinEdit::arrowStepsOnReleaseOverIt()
{
    TSpinEdit *kpo = m_window->kpo;
    QWidget *up = kpo->upButton();
    QWindow *window = m_window->windowHandle();
    const QPoint on = inWindow(up, up->rect().center());
    const QPoint off = inWindow(m_window->other, QPoint(5, 5));

    // The press alone does not step: the text stays "1" until the button is released over the
    // arrow.
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    QCOMPARE(kpo->text(), QStringLiteral("1"));
    QTest::mouseRelease(window, Qt::LeftButton, {}, on);
    QCOMPARE(kpo->text(), QStringLiteral("2"));

    // Dragged off before the release: no step.
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    // Moving off the arrow before the release cancels the step, as with a push button.
    QTest::mouseMove(window, off);
    QTest::mouseRelease(window, Qt::LeftButton, {}, off);
    QCOMPARE(kpo->text(), QStringLiteral("2"));
}

void TstSpinEdit::arrowPressLeavesTheFocusedControl()
{
    TSpinEdit *mpo = m_window->mpo;
    TSpinEdit *kpo = m_window->kpo;
    mpo->setFocus();
    QTest::keyClicks(mpo, QStringLiteral("150"));
    QCOMPARE(mpo->text(), QStringLiteral("150"));

    QWidget *up = kpo->upButton();
    QWindow *window = m_window->windowHandle();
    const QPoint on = inWindow(up, up->rect().center());
    // Pressing kpo's arrow takes the focus from mpo at once, so mpo's leaving rule clamps "150" to
    // "100" before kpo steps.
    QTest::mousePress(window, Qt::LeftButton, {}, on);
    QCOMPARE(mpo->text(), QStringLiteral("100"));
    QVERIFY(kpo->hasFocus());
    QCOMPARE(kpo->selectedText(), QStringLiteral("1"));
    // kpo steps only at the release, from 1 to 2; mpo is not touched again.
    QTest::mouseRelease(window, Qt::LeftButton, {}, on);
    QCOMPARE(kpo->text(), QStringLiteral("2"));
    QCOMPARE(mpo->text(), QStringLiteral("100"));
}

void TstSpinEdit::arrowHeldRepeatsWhilePointerStaysOnIt()
{
    // Sent straight to the arrow, each event handled at once: no timer tick can slip in
    // between an event and the check after it. A busy machine delivers a tick late, never
    // early, so the wall clock gives only the lower bound of the delay; the upper bound is the
    // widget's own timer: started at the press with the delay, each tick one step, the first
    // tick the first step, and the beat after it the interval.
    TSpinEdit *kpo = m_window->kpo;
    kpo->setText(QStringLiteral("0"));
    QWidget *up = kpo->upButton();
    // Events here go straight to the arrow widget, so points are in the arrow's own coordinates,
    // not the window's.
    const QPoint on = up->rect().center();
    // A point 20 pixels above the arrow, outside it, used to move the pointer off without
    // releasing.
    const QPoint off(on.x(), -20);
    // The repeat timer is found by its object name, so renaming the timer makes this check fail.
    auto *repeat = kpo->findChild<QTimer *>(QStringLiteral("repeatTimer"));
    QVERIFY(repeat != nullptr);
    // What each tick left behind, seen after the widget's own handler: the value and the beat.
    struct Tick
    {
        std::int32_t value;
        int interval;
    };
    QList<Tick> ticks;
    const QObject watching; // ends the connection with this test, whatever way it ends
    QObject::connect(repeat, &QTimer::timeout, &watching, [&] {
        ticks.append({kpo->value(), repeat->interval()});
    });

    QElapsedTimer clock;
    clock.start();
    // The press starts the repeat timer at the first delay but does not step.
    QTest::mousePress(up, Qt::LeftButton, {}, on);
    QCOMPARE(kpo->value(), 0);
    QVERIFY(repeat->isActive());
    QCOMPARE(repeat->interval(), pelmoro::kRepeatDelayMs);
    QTRY_VERIFY(kpo->value() >= 1);
    // Only a lower bound is checked, with 50 ms of slack, since a busy machine may deliver the
    // first tick late but never early.
    QVERIFY2(clock.elapsed() >= pelmoro::kRepeatDelayMs - 50,
             qPrintable(QString::number(clock.elapsed())));
    // Each recorded tick must have stepped exactly once (values 1, 2, 3, ...) and left the timer
    // at the repeat interval.
    QTRY_VERIFY(ticks.size() >= 3);
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        QCOMPARE(ticks[i].value, std::int32_t(i + 1));
        QCOMPARE(ticks[i].interval, pelmoro::kRepeatIntervalMs);
    }

    // With the pointer off the arrow the repeat pauses: the value must not move during a 600 ms
    // wait.
    QTest::mouseMove(up, off);
    const std::int32_t offValue = kpo->value();
    QTest::qWait(600);
    QCOMPARE(kpo->value(), offValue);

    // Moving back onto the arrow, still held, resumes the repeat.
    QTest::mouseMove(up, on);
    QTRY_VERIFY(kpo->value() > offValue);

    const std::int32_t beforeRelease = kpo->value();
    // The release over the arrow adds one more step even after repeating and stops the timer; the
    // wait after it shows no late tick follows.
    QTest::mouseRelease(up, Qt::LeftButton, {}, on);
    QCOMPARE(kpo->value(), beforeRelease + 1);
    QVERIFY(!repeat->isActive());
    QTest::qWait(300);
    QCOMPARE(kpo->value(), beforeRelease + 1);
}

void TstSpinEdit::typingFilter_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("text"); // typed at the end of "12"
    QTest::addColumn<bool>("reachesWindow");

    // The C locale and Italian for Italy use different decimal separators. The rows show the
    // filter lets through only the separator of the control's locale: "." in C and "," in Italian.
    const QLocale c = QLocale::c();
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("digit") << c << int(Qt::Key_7) << "7" << none << false << "127" << false;
    QTest::newRow("keypad digit") << c << int(Qt::Key_5) << "5"
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << "125"
                                  << false;
    QTest::newRow("plus") << c << int(Qt::Key_Plus) << "+" << none << false << "12+" << false;
    QTest::newRow("minus") << c << int(Qt::Key_Minus) << "-" << none << false << "12-" << false;
    QTest::newRow("point, C locale")
        << c << int(Qt::Key_Period) << "." << none << false << "12." << false;
    QTest::newRow("comma, C locale")
        << c << int(Qt::Key_Comma) << "," << none << true << "12" << false;
    QTest::newRow("comma, Italian locale")
        << italian << int(Qt::Key_Comma) << "," << none << false << "12," << false;
    QTest::newRow("point, Italian locale")
        << italian << int(Qt::Key_Period) << "." << none << true << "12" << false;
    // Letters are refused with Shift or Alt too; only Control, which carries the edit's shortcuts,
    // gets through, and Ctrl+A selects.
    QTest::newRow("letter") << c << int(Qt::Key_A) << "a" << none << true << "12" << false;
    QTest::newRow("capital letter")
        << c << int(Qt::Key_A) << "A" << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << "12"
        << false;
    QTest::newRow("letter with Alt")
        << c << int(Qt::Key_A) << "a" << Qt::KeyboardModifiers(Qt::AltModifier) << true << "12"
        << false;
    QTest::newRow("space") << c << int(Qt::Key_Space) << " " << none << true << "12" << false;
    QTest::newRow("accented letter")
        << c << int(Qt::Key_Eacute) << QString::fromUtf8("\u00E9") << none << true << "12" << false;
    QTest::newRow("arabic-indic digit") << c << int(Qt::Key_unknown) << QString::fromUtf8("\u0663")
                                        << none << true << "12" << false;
    // Return and Enter are refused in every form, with or without text and modifiers, and are not
    // passed on to the window.
    QTest::newRow("return") << c << int(Qt::Key_Return) << "\r" << none << true << "12" << false;
    QTest::newRow("keypad enter") << c << int(Qt::Key_Enter) << "\r"
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << "12"
                                  << false;
    QTest::newRow("shift+return") << c << int(Qt::Key_Return) << "\r"
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << "12"
                                  << false;
    QTest::newRow("return without text")
        << c << int(Qt::Key_Return) << "" << none << true << "12" << false;
    QTest::newRow("ctrl+return") << c << int(Qt::Key_Return) << "\r"
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << "12"
                                 << false;
    // Backspace is taken as an edit: "12" becomes "1".
    QTest::newRow("backspace") << c << int(Qt::Key_Backspace) << "\b" << none << false << "1"
                               << false;
    // Escape is neither refused nor consumed: it goes on to the window, the only row where
    // reachesWindow holds.
    QTest::newRow("escape passes on")
        << c << int(Qt::Key_Escape) << "\x1b" << none << false << "12" << true;
    QTest::newRow("ctrl+a selects")
        << c << int(Qt::Key_A) << "a" << Qt::KeyboardModifiers(Qt::ControlModifier) << false << "12"
        << false;
}

void TstSpinEdit::typingFilter()
{
    QFETCH(QLocale, locale);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, refused);
    QFETCH(QString, text);
    QFETCH(bool, reachesWindow);

    TSpinEdit *kpo = m_window->kpo;
    kpo->setLocale(locale);
    kpo->setText(QStringLiteral("12"));
    focusAtEnd(kpo);
    QSignalSpy refusals(kpo, &TSpinEdit::keyRefused);
    // sendKeyEvent carries the row's text with the key code, so the filter sees exactly that
    // character, even alongside Key_unknown.
    QTest::sendKeyEvent(QTest::Click, kpo, Qt::Key(key), keyText, modifiers);
    // keyRefused is emitted once for a refused key and never for an accepted one.
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    QCOMPARE(kpo->text(), text);
    // Looks up the row's own key, so modifier keys, left out by the window, cannot make this pass.
    QCOMPARE(m_window->keysReachingWindow.contains(key), reachesWindow);
}

void TstSpinEdit::inputMethodCommitIsFiltered_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits") << "34" << false << "1234";
    QTest::newRow("letter") << "a" << true << "12";
    // A commit holding any refused character is refused whole, with one signal: "3a" leaves "12",
    // without adding the "3".
    QTest::newRow("digit and letter") << "3a" << true << "12";
}

void TstSpinEdit::inputMethodCommitIsFiltered()
{
    QFETCH(QString, commit);
    QFETCH(bool, refused);
    QFETCH(QString, text);

    TSpinEdit *kpo = m_window->kpo;
    kpo->setText(QStringLiteral("12"));
    focusAtEnd(kpo);
    QSignalSpy refusals(kpo, &TSpinEdit::keyRefused);
    // A commit-only event, as an input method sends when composing ends.
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(kpo, &event);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    QCOMPARE(kpo->text(), text);
}

namespace {
enum class Paste
{
    CtrlV,
    ShiftInsert,
    ContextMenu
};
}

void TstSpinEdit::pasteIsNotFiltered_data()
{
    QTest::addColumn<Paste>("paste");

    QTest::newRow("ctrl+v") << Paste::CtrlV;
    QTest::newRow("shift+insert") << Paste::ShiftInsert;
    QTest::newRow("context menu") << Paste::ContextMenu;
}

void TstSpinEdit::pasteIsNotFiltered()
{
    QFETCH(Paste, paste);

    TSpinEdit *kpo = m_window->kpo;
    kpo->setFocus(); // selects "1", which the paste replaces
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QSignalSpy refusals(kpo, &TSpinEdit::keyRefused);
    switch (paste) {
    case Paste::CtrlV:
        QTest::keyClick(kpo, Qt::Key_V, Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        QTest::keyClick(kpo, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Paste::ContextMenu:
        // Selecting all again makes the paste replace the whole text, whatever the right press did
        // to the cursor or selection.
        kpo->selectAll();
        QVERIFY(pasteByContextMenu(kpo));
        break;
    }
    QCOMPARE(kpo->text(), QStringLiteral("abc"));
    QCOMPARE(refusals.count(), 0);
    // The pasted "abc" is kept as is and reads as 0 on kpo.
    QCOMPARE(kpo->value(), 0);
    // The focus comes back from the closed context menu through the event loop. The offscreen
    // platform does not always hand the activation back from a closed popup to the window under
    // it (seen after many windows came and went under AddressSanitizer), as a desktop's window
    // manager does, so the window is activated again: the box must still be its focus.
    if (paste == Paste::ContextMenu) {
        m_window->activateWindow();
        QVERIFY(pelmoro::test::waitForActive(m_window.get()));
    }
    QTRY_VERIFY(kpo->hasFocus());
    // Up steps from the read 0 to 1, replacing "abc", so the control still works after an
    // unfiltered paste.
    QTest::keyClick(kpo, Qt::Key_Up);
    QCOMPARE(kpo->text(), QStringLiteral("1"));
}

void TstSpinEdit::cutWorks()
{
    TSpinEdit *kpo = m_window->kpo;
    kpo->setText(QStringLiteral("123"));
    kpo->setFocus();
    // Focusing selected "123", so Ctrl+X moves all of it to the clipboard and empties the box.
    QTest::keyClick(kpo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(kpo->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123"));
}

void TstSpinEdit::textStopsShortOfTheArrows()
{
    TSpinEdit *kpo = m_window->kpo;
    QWidget *up = kpo->upButton();
    QWidget *down = kpo->downButton();
    QVERIFY(up->isVisible());
    QVERIFY(down->isVisible());
    // The arrows must lie wholly inside the control, stacked in one column at its right edge, up
    // above down with a gap between them.
    QVERIFY(kpo->rect().contains(up->geometry()));
    QVERIFY(kpo->rect().contains(down->geometry()));
    QCOMPARE(up->geometry().right(), down->geometry().right());
    QVERIFY(up->geometry().bottom() < down->geometry().top());
    QVERIFY(kpo->width() - up->geometry().right() <= 4); // at the right edge

    // With the cursor at the end of a long text, the text scrolls instead of running under
    // the arrows.
    kpo->setFocus();
    kpo->setText(QStringLiteral("-2147483648"));
    // end(false) moves the cursor to the end without selecting, so the box must scroll to keep the
    // cursor in view.
    kpo->end(false);
    kpo->repaint(); // the box scrolls its text as it paints
    // The box reports a rectangle a few pixels wide centred on the cursor.
    const int cursor = kpo->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    // The cursor's centre must lie left of the arrows; on failure the message gives both
    // positions.
    QVERIFY2(
        cursor < up->geometry().left(),
        qPrintable(
            QStringLiteral("cursor at %1, arrows from %2").arg(cursor).arg(up->geometry().left())));
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
// The moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstSpinEdit)
#include "tst_spinedit.moc"
