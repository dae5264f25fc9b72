/*
 * Drives a TXiButton placed between two line edits in a small window with Qt Test's simulated
 * mouse and key input. The tests check which inputs emit clicked, which look the button reports,
 * where focus goes, and how its frame and caption are painted. Before each test function and data
 * row, init() builds a fresh ButtonWindow, shows and activates it, and parks the pointer away from
 * the button; cleanup() destroys it, so no hover, focus or press state carries over. The pixel
 * tests grab the button or its window into an image and compare samples, runs and rings of pixels
 * against expected colours and device-pixel widths.
 */
#include "widgets/xibutton.h"

#include <QLineEdit>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <optional>

// The button between two edit boxes, at the size the main window gives it. The window notes
// every key that an unaccepting child lets through to it.
class ButtonWindow : public QWidget
{
public:
    // The button spans x 100 to 180 and y 10 to 50, so its centre is 140, 30. The point 150, 80
    // used by away() and the y of 80 used as "outside" both fall below every child but still
    // inside the 300 x 100 window. looks() requires the grabbed image to be exactly this 81 x 41.
    ButtonWindow()
    {
        resize(300, 100);
        before->setGeometry(10, 10, 80, 21);
        button->setGeometry(100, 10, 81, 41);
        button->setText(QStringLiteral("Calcola"));
        after->setGeometry(200, 10, 80, 21);
    }

    // The window is each child's parent, so destroying the window deletes them. Tab order follows
    // creation order, which is what lets takesTheFocus expect Tab from before to land on the
    // button.
    QLineEdit *before = new QLineEdit(this);
    TXiButton *button = new TXiButton(this);
    QLineEdit *after = new QLineEdit(this);
    // Gets entries only from keyPressEvent, that is, only for key events that no child accepted
    // and that therefore propagated up to the window.
    QList<int> keysReachingWindow;

protected:
    // It does not call the base handler, so the event stays accepted and travels no further than
    // the window.
    void keyPressEvent(QKeyEvent *event) override { keysReachingWindow.append(event->key()); }
};

class TstXiButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clicks_data();
    void clicks();
    void pressedLookWhileSpaceIsDown();
    void secondPressOfDoubleClickOnlyLooksPressed();
    void takesTheFocus_data();
    void takesTheFocus();
    void arrowKeysReachTheWindow_data();
    void arrowKeysReachTheWindow();
    void looks_data();
    void looks();
    void captionMovesWhilePressed();
    void framesAtAnyScale_data();
    void framesAtAnyScale();

private:
    QPoint centre() const;
    QPoint away() const;

    // Replaced in init() and released in cleanup(). The raw child pointers that the tests take
    // from it are valid only within one test function.
    std::unique_ptr<ButtonWindow> m_window;
};

namespace {

// Each value is one way clicks() drives the button. Each data row pairs a value with the number of
// clicked signals it must produce.
enum class Action
{
    LeftClick,
    RightClick,
    DragOutAndRelease,
    DragOutAndBackAndRelease,
    DoubleClick,
    Space,
    ShiftSpace,
    AltSpace,
    SpaceAutoRepeat,
    Return,
    KeypadEnter,
    ShiftReturn,
    CtrlReturn,
    AltReturn,
    ReturnAutoRepeat,
};

// The state looks() puts the button in before grabbing it. Held buttons and keys are released only
// after the grab.
enum class Setup
{
    PointerAway,
    PointerOver,
    LeftHeld,
    LeftHeldOut,
    LeftHeldOutAndBack,
    Space
};

// Compares red, green and blue independently and ignores alpha. For example, red 200 against 203
// fails at tolerance 2 even when the other channels match exactly.
bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The weights 299, 587 and 114 sum to 1000, so the result stays in 0 to 255. White gives 255000 /
// 1000 = 255. Integer division truncates.
int luminance(QRgb rgb)
{
    return (299 * qRed(rgb) + 587 * qGreen(rgb) + 114 * qBlue(rgb)) / 1000;
}

// The caption's dark pixels, inside the lines and the focus frame.
QRect captionBox(const QImage &image)
{
    // A default QRect is null, and OR-ing a null rect with a pixel yields that pixel. The box
    // therefore grows to the bounding rectangle of the pixels darker than 100, and stays empty
    // when there are none. The 4-pixel margin skips the border, the light and dark lines and the
    // focus frame 3 pixels in.
    QRect box;
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            if (luminance(image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QColor darkestCaptionPixel(const QImage &image)
{
    // Starting from white means a caption-free interior returns white. On equal luminance the
    // first pixel found in row order is kept.
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            if (luminance(image.pixel(x, y)) < luminance(darkest))
                darkest = image.pixel(x, y);
        }
    }
    return QColor(darkest);
}

// The widget as a screen with `ratio` device pixels per logical one shows it: grab() itself in
// the runs where the screen has that ratio (QT_SCALE_FACTOR 1.5 and 2), otherwise the same
// rendering into an image of that ratio.
QImage grabAt(QWidget *widget, qreal ratio)
{
    // When the widget's own ratio already matches, grab() shows what the screen does; it is
    // converted to RGB32 so exact pixelColor comparisons see the same format as the render path.
    if (qFuzzyCompare(widget->devicePixelRatioF(), ratio))
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QSize times qreal rounds each dimension. For example, 81 x 41 at 1.25 gives 101.25 x 51.25,
    // which rounds to 101 x 51.
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // A black fill gives any pixel render() leaves untouched a defined, opaque colour.
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

// How many pixels from `from` on, one step at a time, have exactly the colour `colour`.
int runLength(const QImage &image, QPoint from, QPoint step, QColor colour)
{
    // Counts from `from` itself and stops at the first pixel of another colour or off the image.
    // It returns 0 when `from` already differs.
    int n = 0;
    for (QPoint at = from; image.rect().contains(at) && image.pixelColor(at) == colour; at += step)
        ++n;
    return n;
}

// The first pixel of `colour` from `from` on, one step at a time, at most `limit` steps away.
std::optional<QPoint> find(const QImage &image, QPoint from, QPoint step, QColor colour, int limit)
{
    // The post-decrement test makes limit the number of pixels examined. With limit 3, it looks at
    // from, from + step and from + 2·step, then stops.
    for (QPoint at = from; limit-- > 0 && image.rect().contains(at); at += step) {
        if (image.pixelColor(at) == colour)
            return at;
    }
    return std::nullopt;
}

// Empty when every pixel of the ring `width` pixels wide just inside `outer` has `colour`;
// otherwise names the first pixel that has not.
QString wholeRing(const QImage &image, const QRect &outer, int width, QColor colour)
{
    // The ring is every pixel of outer that is not inside inner. With width 1, an 81 x 41 outer
    // leaves a 79 x 39 inner starting one pixel in. Rows are scanned top to bottom, so the pixel
    // reported is the topmost, then leftmost, offender. Colours must match exactly.
    const QRect inner = outer.adjusted(width, width, -width, -width);
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(QPoint(x, y)) && image.pixelColor(x, y) != colour)
                return QStringLiteral("pixel %1, %2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixelColor(x, y).name(), colour.name());
        }
    }
    return {};
}

} // namespace

QPoint TstXiButton::centre() const
{
    // Read from the current geometry, so it follows the move in framesAtAnyScale: at 101, 13 the
    // centre becomes 141, 33.
    return m_window->button->geometry().center();
}

QPoint TstXiButton::away() const
{
    // Below the button and both edits, yet inside the window, so a pointer parked here hovers
    // nothing.
    return QPoint(150, 80);
}

void TstXiButton::init()
{
    m_window = std::make_unique<ButtonWindow>();
    m_window->show();
    m_window->activateWindow();
    // A failing check in init() fails the row, and the test function does not run for it.
    QVERIFY(pelmoro::test::waitForActive(m_window.get()));
    // Parks the pointer so each test starts with the button not hot.
    QTest::mouseMove(m_window->windowHandle(), away());
}

void TstXiButton::cleanup()
{
    // Destroying the window here keeps press, hover and focus state from reaching the next row.
    m_window.reset();
}

void TstXiButton::clicks_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("clicks");

    // Only one click is expected for a double click, and none when the release happens off the
    // button or when Alt is held.
    QTest::newRow("left click") << Action::LeftClick << 1;
    QTest::newRow("right click") << Action::RightClick << 0;
    QTest::newRow("press, drag out, release") << Action::DragOutAndRelease << 0;
    QTest::newRow("press, drag out and back, release") << Action::DragOutAndBackAndRelease << 1;
    QTest::newRow("double click") << Action::DoubleClick << 1;
    QTest::newRow("space") << Action::Space << 1;
    QTest::newRow("shift+space") << Action::ShiftSpace << 1;
    QTest::newRow("alt+space") << Action::AltSpace << 0;
    QTest::newRow("space held with auto-repeat") << Action::SpaceAutoRepeat << 1;
    QTest::newRow("return") << Action::Return << 1;
    QTest::newRow("keypad enter") << Action::KeypadEnter << 1;
    QTest::newRow("shift+return") << Action::ShiftReturn << 1;
    QTest::newRow("ctrl+return") << Action::CtrlReturn << 1;
    QTest::newRow("alt+return") << Action::AltReturn << 0;
    // The keyPress plus three repeated presses give 1 + 3 = 4 clicks. Space, by contrast, is
    // expected to click once, at its final release.
    QTest::newRow("return held with auto-repeat") << Action::ReturnAutoRepeat << 4;
}

void TstXiButton::clicks()
{
    QFETCH(Action, action);
    QFETCH(int, clicks);

    TXiButton *button = m_window->button;
    QWindow *window = m_window->windowHandle();
    // 140, 80 with the constructor geometry: straight below the button's centre and outside it.
    const QPoint outside(centre().x(), 80);
    button->setFocus();
    // Created after focus is set and before any input, so only the action's clicks are counted.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    switch (action) {
    case Action::LeftClick:
        QTest::mouseClick(window, Qt::LeftButton, {}, centre());
        break;
    case Action::RightClick:
        QTest::mouseClick(window, Qt::RightButton, {}, centre());
        break;
    case Action::DragOutAndRelease:
        QTest::mousePress(window, Qt::LeftButton, {}, centre());
        QTest::mouseMove(window, outside);
        QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
        break;
    case Action::DragOutAndBackAndRelease:
        QTest::mousePress(window, Qt::LeftButton, {}, centre());
        QTest::mouseMove(window, outside);
        QTest::mouseMove(window, centre());
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre());
        break;
    case Action::DoubleClick:
        QTest::mouseDClick(window, Qt::LeftButton, {}, centre());
        break;
    case Action::Space:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Action::ShiftSpace:
        QTest::keyClick(button, Qt::Key_Space, Qt::ShiftModifier);
        break;
    case Action::AltSpace:
        QTest::keyClick(button, Qt::Key_Space, Qt::AltModifier);
        break;
    case Action::SpaceAutoRepeat:
        QTest::keyPress(button, Qt::Key_Space);
        for (int i = 0; i < 3; ++i) {
            // Each repeat is sent as an auto-repeat release followed by an auto-repeat press, the
            // way some systems report a held key.
            QTest::simulateEvent(button, false, Qt::Key_Space, {}, QStringLiteral(" "), true);
            QTest::simulateEvent(button, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
        }
        QTest::keyRelease(button, Qt::Key_Space);
        break;
    case Action::Return:
        QTest::keyClick(button, Qt::Key_Return);
        break;
    case Action::KeypadEnter:
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Action::ShiftReturn:
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Action::CtrlReturn:
        QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
        break;
    case Action::AltReturn:
        QTest::keyClick(button, Qt::Key_Return, Qt::AltModifier);
        break;
    case Action::ReturnAutoRepeat:
        QTest::keyPress(button, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QTest::simulateEvent(button, true, Qt::Key_Return, {}, QStringLiteral("\r"), true);
        QTest::keyRelease(button, Qt::Key_Return);
        break;
    }
    QCOMPARE(clicked.count(), clicks);
    // No action may leave the button down, not even one that produced no click.
    QVERIFY(!button->isDown());
}

void TstXiButton::pressedLookWhileSpaceIsDown()
{
    TXiButton *button = m_window->button;
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // While space is down, the look is pressed but no click comes yet; the click comes only on
    // release.
    QTest::keyPress(button, Qt::Key_Space);
    QCOMPARE(button->look(), TXiButton::Look::Pressed);
    QCOMPARE(clicked.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(button->look(), TXiButton::Look::Normal);
    QCOMPARE(clicked.count(), 1);
}

void TstXiButton::secondPressOfDoubleClickOnlyLooksPressed()
{
    // Sent to the button itself, in the order the system reports a double click: press,
    // release, double-click press, release.
    TXiButton *button = m_window->button;
    // In button coordinates, because these events go to the button widget rather than the window:
    // 40, 20 for an 81 x 41 rect.
    const QPoint point = button->rect().center();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, point);
    QCOMPARE(clicked.count(), 1);
    // After the double-click press the button looks pressed, yet the release below must not add a
    // second click.
    QTest::mouseDClick(button, Qt::LeftButton, {}, point);
    QCOMPARE(button->look(), TXiButton::Look::Pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, point);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button->isDown());
    // The next press is an ordinary one again.
    QTest::mouseClick(button, Qt::LeftButton, {}, point);
    QCOMPARE(clicked.count(), 2);
}

void TstXiButton::takesTheFocus_data()
{
    QTest::addColumn<bool>("byMouse");

    QTest::newRow("left press") << true;
    QTest::newRow("tab") << false;
}

void TstXiButton::takesTheFocus()
{
    QFETCH(bool, byMouse);

    // Focus starts on the first edit, so the press or Tab is what has to move it to the button.
    m_window->before->setFocus();
    QWindow *window = m_window->windowHandle();
    if (byMouse) {
        QTest::mousePress(window, Qt::LeftButton, {}, centre());
        QVERIFY(m_window->button->hasFocus());
        // Released away from the button, so only the gain of focus is tested, not a click.
        QTest::mouseRelease(window, Qt::LeftButton, {}, away());
    } else {
        QTest::keyClick(m_window->before, Qt::Key_Tab);
        QVERIFY(m_window->button->hasFocus());
    }
}

void TstXiButton::arrowKeysReachTheWindow_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("right") << int(Qt::Key_Right);
    QTest::newRow("up") << int(Qt::Key_Up);
    QTest::newRow("down") << int(Qt::Key_Down);
}

void TstXiButton::arrowKeysReachTheWindow()
{
    QFETCH(int, key);

    TXiButton *button = m_window->button;
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The column stores the key as int, so it is cast back to Qt::Key here.
    QTest::keyClick(button, Qt::Key(key));
    // Exactly one entry means the button let the arrow through once and nothing else reached the
    // window.
    QCOMPARE(m_window->keysReachingWindow, QList<int>{key});
    // The button itself moves nothing: that is the window's business.
    QVERIFY(button->hasFocus());
    QCOMPARE(clicked.count(), 0);
}

void TstXiButton::looks_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<TXiButton::Look>("look");
    // face, gradient, dark, light, border, text
    QTest::addColumn<QList<QColor>>("colours");

    const QList<QColor> normal{QColor("#FFECC6"), QColor("#FFBE37"), QColor("#E89C00"),
                               QColor("#FFE7B9"), QColor("#805600"), QColor("#000000")};
    const QList<QColor> hot{QColor("#FFE7B3"), QColor("#F0A300"), QColor("#D28E00"),
                            QColor("#FFDA95"), QColor("#805600"), QColor("#000000")};
    const QList<QColor> pressed{QColor("#FFBA2B"), QColor("#FFD277"), QColor("#FFD98A"),
                                QColor("#B77700"), QColor("#A67000"), QColor("#000000")};
    const QList<QColor> disabled{QColor("#EEEEEE"), QColor("#FFFFFF"), QColor("#D2D2D2"),
                                 QColor("#FFFFFF"), QColor("#808080"), QColor("#808080")};
    using Look = TXiButton::Look;

    QTest::newRow("normal") << Setup::PointerAway << true << false << Look::Normal << normal;
    QTest::newRow("normal with focus")
        << Setup::PointerAway << true << true << Look::Normal << normal;
    QTest::newRow("mouse over") << Setup::PointerOver << true << false << Look::Hot << hot;
    QTest::newRow("mouse over with focus")
        << Setup::PointerOver << true << true << Look::Hot << hot;
    // The held rows expect focus because a left press gives the button focus. Dragging off shows
    // the normal look, not the hot one, and coming back shows pressed again.
    QTest::newRow("left held") << Setup::LeftHeld << true << true << Look::Pressed << pressed;
    QTest::newRow("left held, pointer off")
        << Setup::LeftHeldOut << true << true << Look::Normal << normal;
    QTest::newRow("left held, pointer off and back")
        << Setup::LeftHeldOutAndBack << true << true << Look::Pressed << pressed;
    QTest::newRow("space held") << Setup::Space << true << true << Look::Pressed << pressed;
    // Disabled rows expect the disabled look even with the pointer over the button.
    QTest::newRow("disabled") << Setup::PointerAway << false << false << Look::Disabled << disabled;
    QTest::newRow("disabled, mouse over")
        << Setup::PointerOver << false << false << Look::Disabled << disabled;
}

void TstXiButton::looks()
{
    QFETCH(Setup, setup);
    QFETCH(bool, enabled);
    QFETCH(bool, focused);
    QFETCH(TXiButton::Look, look);
    QFETCH(QList<QColor>, colours);

    TXiButton *button = m_window->button;
    QWindow *window = m_window->windowHandle();
    const QPoint outside(centre().x(), 80);
    // Enabled first, so a disabled button's focus column and look do not depend on the previous
    // row.
    button->setEnabled(enabled);
    (focused ? static_cast<QWidget *>(button) : m_window->before)->setFocus();
    bool held = false;
    switch (setup) {
    case Setup::PointerAway:
        break;
    case Setup::PointerOver:
        QTest::mouseMove(window, centre());
        break;
    case Setup::LeftHeld:
    case Setup::LeftHeldOut:
    case Setup::LeftHeldOutAndBack:
        QTest::mousePress(window, Qt::LeftButton, {}, centre());
        held = true;
        if (setup != Setup::LeftHeld)
            QTest::mouseMove(window, outside);
        if (setup == Setup::LeftHeldOutAndBack)
            QTest::mouseMove(window, centre());
        break;
    case Setup::Space:
        QTest::keyPress(button, Qt::Key_Space);
        break;
    }
    // Confirms the setup did not shift focus, for example that a left press left the focus on the
    // button.
    QCOMPARE(button->hasFocus(), focused);
    QCOMPARE(button->look(), look);

    // Grabbed before release, because the release changes the look and may click.
    const QImage image = button->grab().toImage();
    if (held)
        QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
    if (setup == Setup::Space)
        QTest::keyRelease(button, Qt::Key_Space);

    const int w = image.width();
    const int h = image.height();
    QCOMPARE(image.size(), QSize(81, 41));
    struct Sample
    {
        const char *what;
        QPoint point;
        QColor colour;
    };
    const QColor face = colours[0], gradient = colours[1], dark = colours[2], light = colours[3],
                 border = colours[4];
    // For w = 81 and h = 41, the mid-edge samples sit at x 40 and y 20. Inward from the top come
    // the border, the light line and the face; inward from the bottom at 40, 40, 39 and 38 come
    // the border, the dark line and the gradient.
    const Sample samples[] = {
        {"border top left", {0, 0}, border},   {"border top", {w / 2, 0}, border},
        {"border left", {0, h / 2}, border},   {"border bottom right", {w - 1, h - 1}, border},
        {"light top", {w / 2, 1}, light},      {"light left", {1, h / 2}, light},
        {"dark bottom", {w / 2, h - 2}, dark}, {"dark right", {w - 2, h / 2}, dark},
        {"face at the top", {w / 2, 2}, face}, {"gradient at the bottom", {w / 2, h - 3}, gradient},
    };
    for (const Sample &sample : samples) {
        const QColor actual = image.pixelColor(sample.point);
        QVERIFY2(
            near(actual, sample.colour, 2),
            qPrintable(QStringLiteral("%1: %2 instead of %3")
                           .arg(QLatin1String(sample.what), actual.name(), sample.colour.name())));
    }

    const QColor focusColour(0xFF8040);
    // The points 3, 20; 40, 3; and 77, 37 lie on the frame three pixels in. Each must be near the
    // focus colour exactly when the button has focus.
    for (const QPoint point : {QPoint(3, h / 2), QPoint(w / 2, 3), QPoint(w - 4, h - 4)}) {
        const QColor actual = image.pixelColor(point);
        QVERIFY2(near(actual, focusColour, 2) == focused, qPrintable(actual.name()));
    }

    const QColor text = colours[5];
    const QColor caption = darkestCaptionPixel(image);
    // The wide tolerance allows for antialiased text whose darkest pixel may not reach the text
    // colour itself.
    QVERIFY2(near(caption, text, 24), qPrintable(caption.name()));
}

void TstXiButton::captionMovesWhilePressed()
{
    TXiButton *button = m_window->button;
    // Focus first so the space press below acts on the button.
    button->setFocus();
    const QRect normal = captionBox(button->grab().toImage());
    QVERIFY(!normal.isEmpty());
    QTest::keyPress(button, Qt::Key_Space);
    const QRect pressed = captionBox(button->grab().toImage());
    QTest::keyRelease(button, Qt::Key_Space);
    // Pressed moves the caption's bounding box by exactly one pixel right and one down, keeping
    // its size.
    QCOMPARE(pressed, normal.translated(1, 1));
    // And centred: no more than a pixel off either way in the normal look.
    QVERIFY(std::abs(normal.center().x() - button->width() / 2) <= 1);
    QVERIFY(std::abs(normal.center().y() - button->height() / 2) <= 1);
}

void TstXiButton::framesAtAnyScale_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<TXiButton::Look>("look");
    QTest::addColumn<bool>("inWindow");
    using Look = TXiButton::Look;
    // Five ratios, four looks and two grab targets make 40 rows. valueToKey gives names such as
    // "125 %, Hot, the button alone".
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        for (const Look look : {Look::Normal, Look::Hot, Look::Pressed, Look::Disabled}) {
            for (const bool inWindow : {false, true}) {
                const QByteArray name = QByteArray::number(qRound(ratio * 100)) + " %, " +
                                        QMetaEnum::fromType<Look>().valueToKey(int(look)) +
                                        (inWindow ? ", in its window" : ", the button alone");
                QTest::newRow(name.constData()) << ratio << look << inWindow;
            }
        }
    }
}

// At every scale the border, the light and dark lines and the focus frame are whole lines of
// one width on all four sides, a whole number of device pixels: one at 100 % and 125 %, two at
// 150 % to 200 %. In the window the button starts at 101, 13, which lands half-way into a
// device pixel at 150 % (and at a quarter at 125 % and 175 %).
void TstXiButton::framesAtAnyScale()
{
    QFETCH(qreal, ratio);
    QFETCH(TXiButton::Look, look);
    QFETCH(bool, inWindow);
    using Look = TXiButton::Look;

    TXiButton *button = m_window->button;
    // At 1.5 this lands at 151.5, 19.5 device pixels; at 1.25 it lands at 126.25, 16.25.
    button->move(101, 13);
    // Normal and Pressed rows are focused and Hot and Disabled rows are not, so every look is
    // checked and both frame cases are covered.
    const bool focused = look == Look::Normal || look == Look::Pressed;
    button->setEnabled(look != Look::Disabled);
    (focused ? static_cast<QWidget *>(button) : m_window->before)->setFocus();
    if (look == Look::Hot)
        QTest::mouseMove(m_window->windowHandle(), centre());
    if (look == Look::Pressed)
        QTest::keyPress(button, Qt::Key_Space);
    QCOMPARE(button->look(), look);
    QCOMPARE(button->hasFocus(), focused);
    const QImage image = grabAt(inWindow ? static_cast<QWidget *>(m_window.get()) : button, ratio);
    if (look == Look::Pressed)
        QTest::keyRelease(button, Qt::Key_Space);

    // The expected colours come from the button's own table for this look, so this test checks
    // geometry rather than colour values.
    const TXiButton::Colours colour = TXiButton::colours(look);
    // Where the button's device pixels begin and end: found from the border, within a device
    // pixel of where the logical rectangle falls.
    const QRectF expected(QPointF(inWindow ? button->pos() : QPoint()) * ratio,
                          QSizeF(button->size()) * ratio);
    // In the window at 1.5, expected is 151.5, 19.5, 121.5 x 61.5, whose centre 212.25, 50.25
    // gives a middle of 212, 50.
    const QPoint middle = expected.center().toPoint();
    // Clamping keeps a start just outside the expected rect on the image when the button alone
    // fills it; for example, the left start of -1 becomes 0. From there at most three pixels are
    // searched.
    const auto edge = [&](QPoint from, QPoint step) {
        const QRect pixels = image.rect();
        from.setX(std::clamp(from.x(), pixels.left(), pixels.right()));
        from.setY(std::clamp(from.y(), pixels.top(), pixels.bottom()));
        return find(image, from, step, colour.border, 3);
    };
    const auto left = edge(QPoint(qFloor(expected.left()) - 1, middle.y()), {1, 0});
    const auto top = edge(QPoint(middle.x(), qFloor(expected.top()) - 1), {0, 1});
    // QRectF::right() is x + width, the outer edge, so qCeil gives the first device pixel past it.
    // In the window at 1.5 that is 273, from which 273, 272 and 271 are examined.
    const auto right = edge(QPoint(qCeil(expected.right()), middle.y()), {-1, 0});
    const auto bottom = edge(QPoint(middle.x(), qCeil(expected.bottom())), {0, -1});
    QVERIFY2(left && top && right && bottom, "no border line on one of the sides");
    // Right and bottom are inclusive pixel positions, hence the + 1 when they are compared with
    // the outer edges of expected.
    const QRect box(QPoint(left->x(), top->y()), QPoint(right->x(), bottom->y()));
    QVERIFY2(std::abs(box.left() - expected.left()) <= 1 &&
                 std::abs(box.top() - expected.top()) <= 1 &&
                 std::abs(box.right() + 1 - expected.right()) <= 1 &&
                 std::abs(box.bottom() + 1 - expected.bottom()) <= 1,
             qPrintable(QStringLiteral("border at %1, %2, %3 x %4")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())));

    // qRound gives 1 at 1.0 and 1.25, and 2 at 1.5, 1.75 and 2.0. std::max keeps at least one
    // pixel for smaller ratios.
    const int line = std::max(1, qRound(ratio));
    struct Side
    {
        const char *what;
        QPoint from;
        QPoint inward;
        QColor inner; // the line just inside the border
    };
    const Side sides[] = {
        {"left", {box.left(), middle.y()}, {1, 0}, colour.light},
        {"top", {middle.x(), box.top()}, {0, 1}, colour.light},
        {"right", {box.right(), middle.y()}, {-1, 0}, colour.dark},
        {"bottom", {middle.x(), box.bottom()}, {0, -1}, colour.dark},
    };
    for (const Side &side : sides) {
        const QString what = QLatin1String(side.what);
        // The border run must be exactly line pixels wide, and the inner line starts right after
        // it, line pixels in.
        const int borderWidth = runLength(image, side.from, side.inward, colour.border);
        const int innerWidth =
            runLength(image, side.from + side.inward * line, side.inward, side.inner);
        QVERIFY2(borderWidth == line && innerWidth == line,
                 qPrintable(QStringLiteral("%1: border %2 and inner line %3 pixels wide, not %4")
                                .arg(what)
                                .arg(borderWidth)
                                .arg(innerWidth)
                                .arg(line)));
    }
    // Checks every pixel of the border, not just the mid-edge runs above, so corners and gaps
    // count too.
    const QString border = wholeRing(image, box, line, colour.border);
    QVERIFY2(border.isEmpty(), qPrintable(QStringLiteral("border: ") + border));

    // The face begins in its top colour just inside the light line.
    const QColor faceTop = image.pixelColor(middle.x(), box.top() + 2 * line);
    QVERIFY2(near(faceTop, colour.face, 3), qPrintable(faceTop.name()));

    // The focus frame: 3 logical pixels inside the edge, to the nearest device pixel.
    const int inset = qRound(3 * ratio);
    const QRect frame = box.adjusted(inset, inset, -inset, -inset);
    if (focused) {
        const QString ring = wholeRing(image, frame, line, TXiButton::focusColour());
        QVERIFY2(ring.isEmpty(), qPrintable(QStringLiteral("focus frame: ") + ring));
        // Each side must be exactly one line thick inward, not merely present on the ring.
        QCOMPARE(runLength(image, {frame.left(), middle.y()}, {1, 0}, TXiButton::focusColour()),
                 line);
        QCOMPARE(runLength(image, {middle.x(), frame.top()}, {0, 1}, TXiButton::focusColour()),
                 line);
        QCOMPARE(runLength(image, {frame.right(), middle.y()}, {-1, 0}, TXiButton::focusColour()),
                 line);
        QCOMPARE(runLength(image, {middle.x(), frame.bottom()}, {0, -1}, TXiButton::focusColour()),
                 line);
    } else {
        // Unfocused, no focus-coloured pixel may appear anywhere along the middle row from the
        // left border across the whole box.
        QVERIFY(
            !find(image, {box.left(), middle.y()}, {1, 0}, TXiButton::focusColour(), box.width()));
    }
}

// Creates the application object and runs the private slots. The .moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TstXiButton)
#include "tst_xibutton.moc"
