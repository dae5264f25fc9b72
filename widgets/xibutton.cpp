#include "widgets/xibutton.h"

#include "widgets/accessibleinterfaces.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Enter clicks with Shift or Ctrl held, not with Alt (or the Meta key).
bool isEnterClick(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

bool isSpace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space && !(event->modifiers() & Qt::AltModifier);
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The frame is drawn in whole device pixels. At 150 % a logical pixel is a pixel and a half and
// the button may start half-way into a device pixel, so one-pixel lines drawn in logical
// coordinates would be rounded to one or two pixels, or lost under the face. Every line is one
// whole number of device pixels wide instead, `line`, and `box` is the rectangle Qt clips the
// widget to: each of its edges rounded to the nearest pixel boundary. At 100 % this draws exactly
// what one-pixel lines in logical coordinates draw.
struct DevicePixels
{
    QRect box;   // the widget's rectangle, in device pixels
    qreal ratio; // device pixels per logical pixel
    int line;    // the width of a one-pixel line
};

// Where `rect` (logical) lies in device pixels; switches the painter to device pixels too.
DevicePixels toDevicePixels(QPainter &painter, const QRect &rect)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRectF area = toDevice.mapRect(QRectF(rect));
    const qreal ratio = area.height() / std::max(1, rect.height());
    painter.setWorldTransform(toDevice.inverted(), true);
    return {QRect(QPoint(qRound(area.left()), qRound(area.top())),
                  QPoint(qRound(area.right()) - 1, qRound(area.bottom()) - 1)),
            ratio, std::max(1, qRound(ratio))};
}

// A frame `width` pixels wide just inside `outer`.
void fillRing(QPainter &painter, const QRect &outer, int width, const QColor &colour)
{
    painter.fillRect(outer.left(), outer.top(), outer.width(), width, colour);
    painter.fillRect(outer.left(), outer.bottom() - width + 1, outer.width(), width, colour);
    painter.fillRect(outer.left(), outer.top(), width, outer.height(), colour);
    painter.fillRect(outer.right() - width + 1, outer.top(), width, outer.height(), colour);
}

} // namespace

TXiButton::TXiButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Mouse moves keep the hot look right even where no enter or leave event comes.
    setMouseTracking(true);
}

TXiButton::Look TXiButton::look() const
{
    if (!isEnabled())
        return Look::Disabled;
    if (isDown())
        return Look::Pressed;
    // Held down by the mouse with the pointer off the button: not hovered, so the normal look.
    if (m_hovered)
        return Look::Hot;
    return Look::Normal;
}

TXiButton::Colours TXiButton::colours(Look look)
{
    switch (look) {
    case Look::Hot:
        return {QColor(0xFF, 0xE7, 0xB3), QColor(0xF0, 0xA3, 0x00), QColor(0xD2, 0x8E, 0x00),
                QColor(0xFF, 0xDA, 0x95), QColor(0x80, 0x56, 0x00), QColor(Qt::black)};
    case Look::Pressed:
        return {QColor(0xFF, 0xBA, 0x2B), QColor(0xFF, 0xD2, 0x77), QColor(0xFF, 0xD9, 0x8A),
                QColor(0xB7, 0x77, 0x00), QColor(0xA6, 0x70, 0x00), QColor(Qt::black)};
    case Look::Disabled:
        return {QColor(0xEE, 0xEE, 0xEE), QColor(0xFF, 0xFF, 0xFF), QColor(0xD2, 0xD2, 0xD2),
                QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)};
    case Look::Normal:
        break;
    }
    return {QColor(0xFF, 0xEC, 0xC6), QColor(0xFF, 0xBE, 0x37), QColor(0xE8, 0x9C, 0x00),
            QColor(0xFF, 0xE7, 0xB9), QColor(0x80, 0x56, 0x00), QColor(Qt::black)};
}

QColor TXiButton::focusColour()
{
    return QColor(0xFF, 0x80, 0x40);
}

QSize TXiButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(std::max(75, metrics.horizontalAdvance(text()) + 20),
                 std::max(25, metrics.height() + 12));
}

QSize TXiButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + 10, metrics.height() + 10);
}

bool TXiButton::event(QEvent *event)
{
    // Enter and Space belong to the focused button, whatever shortcuts the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isEnterClick(key) || isSpace(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void TXiButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Look current = look();
    const Colours colour = colours(current);

    painter.save();
    const DevicePixels device = toDevicePixels(painter, rect());
    const QRect box = device.box;
    const int line = device.line;

    // The gradient runs from the centre of the first face row (below the border and the light
    // line) to the centre of the last one, so both end colours show exactly.
    const QRect inner = box.adjusted(line, line, -line, -line);
    QLinearGradient face(0, inner.top() + line + 0.5, 0, inner.bottom() - line + 0.5);
    face.setColorAt(0, colour.face);
    face.setColorAt(1, colour.gradient);
    painter.fillRect(inner, face);

    // Light along the top and left, then dark along the bottom and right, over the light at the
    // two corners where they meet.
    painter.fillRect(inner.left(), inner.top(), inner.width(), line, colour.light);
    painter.fillRect(inner.left(), inner.top(), line, inner.height(), colour.light);
    painter.fillRect(inner.left(), inner.bottom() - line + 1, inner.width(), line, colour.dark);
    painter.fillRect(inner.right() - line + 1, inner.top(), line, inner.height(), colour.dark);
    fillRing(painter, box, line, colour.border);

    if (hasFocus()) {
        // 3 logical pixels inside the edge, to the nearest device pixel.
        const int inset = qRound(3 * device.ratio);
        fillRing(painter, box.adjusted(inset, inset, -inset, -inset), line, focusColour());
    }
    painter.restore();

    QRect caption = rect();
    if (current == Look::Pressed)
        caption.translate(1, 1);
    painter.setPen(colour.text);
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void TXiButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnterClick(event)) {
        // Every key-down clicks, auto-repeat included.
        emit clicked();
        event->accept();
        return;
    }
    if (isSpace(event)) {
        if (!event->isAutoRepeat() && !isDown()) {
            m_spaceDown = true;
            setDown(true);
            emit pressed();
        }
        event->accept();
        return;
    }
    if (isArrowKey(event->key()) || event->key() == Qt::Key_Space) {
        // The window moves the focus with the arrow keys; Alt+Space belongs to the window too.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TXiButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && m_spaceDown) {
            m_spaceDown = false;
            if (isDown()) {
                setDown(false);
                emit released();
                emit clicked();
            }
        }
        event->accept();
        return;
    }
    if (isArrowKey(event->key())) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void TXiButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_doubleClickPress = false;
        m_spaceDown = false;
    }
    QAbstractButton::mousePressEvent(event);
}

void TXiButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click looks pressed but its release clicks nothing: the
    // first click has already been raised.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown())
        m_doubleClickPress = true;
}

void TXiButton::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rect().contains(event->position().toPoint()));
    // The base class lets the pressed look follow the pointer off and back on while held.
    QAbstractButton::mouseMoveEvent(event);
}

void TXiButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_doubleClickPress) {
        m_doubleClickPress = false;
        if (isDown()) {
            setDown(false);
            emit released();
        }
    }
    // Not down any more: the base class then only ends the press.
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void TXiButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void TXiButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void TXiButton::focusOutEvent(QFocusEvent *event)
{
    // The base class lets go of a press when the focus leaves (except for a popup).
    if (event->reason() != Qt::PopupFocusReason)
        m_spaceDown = false;
    QAbstractButton::focusOutEvent(event);
}

void TXiButton::setHovered(bool hovered)
{
    if (m_hovered != hovered) {
        m_hovered = hovered;
        update();
    }
}

namespace {

// The button as a screen reader finds it: a push button named by its caption that presses on
// its one action, whose keys are those that run its command from the window (Ins for Calcola).
class AccessibleXiButton : public QAccessibleWidget
{
public:
    explicit AccessibleXiButton(TXiButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        if (kind == QAccessible::Accelerator)
            return button()->commandKeys().toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {text(QAccessible::Accelerator)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    TXiButton *button() const { return static_cast<TXiButton *>(widget()); }
};

} // namespace

QAccessibleInterface *accessibleXiButton(QObject *object)
{
    if (auto *button = qobject_cast<TXiButton *>(object))
        return new AccessibleXiButton(button);
    return nullptr;
}
