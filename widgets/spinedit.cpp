#include "widgets/spinedit.h"

#include "rules/levels.h"
#include "widgets/accessibleedit.h"
#include "widgets/accessibleinterfaces.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <limits>

namespace {

// Width of the arrow column in device-independent pixels; the two buttons share its height.
constexpr int kArrowWidth = 15;

pelmoro::LevelLimits limitsOf(const TSpinEdit &spinEdit)
{
    return {spinEdit.minValue(), spinEdit.maxValue()};
}

} // namespace

// One arrow button. It only draws itself; the spin edit watches its mouse events.
class SpinArrowButton : public QWidget
{
    Q_OBJECT // for its class name, which the accessibility factory knows it by

public:
    SpinArrowButton(int step, QWidget *parent) : QWidget(parent), m_step(step)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        // The edit box's I-beam would otherwise be inherited.
        setCursor(Qt::ArrowCursor);
        // Named for screen readers and UI automation, which list them under the level control.
        setAccessibleName(step > 0 ? QStringLiteral("Aumenta") : QStringLiteral("Diminuisci"));
    }

    int step() const { return m_step; }

    // A press and release over the button, as a screen reader's press action gives it.
    void click()
    {
        auto *spinEdit = static_cast<TSpinEdit *>(parentWidget());
        spinEdit->pressArrow(this);
        spinEdit->releaseArrow(true);
    }

    void setSunken(bool sunken)
    {
        if (m_sunken != sunken) {
            m_sunken = sunken;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= m_sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);

        const int arrowWidth = std::max(3, width() / 2);
        const int arrowHeight = std::max(2, height() / 2);
        option.rect = QRect(0, 0, arrowWidth, arrowHeight);
        option.rect.moveCenter(rect().center());
        if (m_sunken)
            option.rect.translate(1, 1);
        style()->drawPrimitive(m_step > 0 ? QStyle::PE_IndicatorArrowUp
                                          : QStyle::PE_IndicatorArrowDown,
                               &option, &painter, this);
    }

private:
    int m_step;
    bool m_sunken = false;
};

namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// A level control reaches screen readers as a spin button with a value and a text: the value
// read, the limits (the whole 32-bit range for a control without limits), setting by the setting
// rule, and the text as typed, which may read as something else (an "abc" reads as the minimum).
class AccessibleSpinEdit : public AccessibleEdit, public QAccessibleValueInterface
{
public:
    explicit AccessibleSpinEdit(TSpinEdit *spinEdit)
        : AccessibleEdit(spinEdit, QAccessible::SpinBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return AccessibleEdit::interface_cast(type);
    }

    QVariant currentValue() const override { return spinEdit()->value(); }
    void setCurrentValue(const QVariant &value) override
    {
        bool ok = false;
        const qlonglong wanted = value.toLongLong(&ok);
        if (ok)
            spinEdit()->setValue(
                static_cast<std::int32_t>(std::clamp<qlonglong>(wanted, kLowest, kHighest)));
    }
    QVariant maximumValue() const override
    {
        return pelmoro::settableLevels(limitsOf(*spinEdit())).maximum;
    }
    QVariant minimumValue() const override
    {
        return pelmoro::settableLevels(limitsOf(*spinEdit())).minimum;
    }
    QVariant minimumStepSize() const override { return 1; }

private:
    TSpinEdit *spinEdit() const { return static_cast<TSpinEdit *>(widget()); }
};

// An arrow reaches screen readers as a push button that can be pressed.
class AccessibleArrow : public QAccessibleWidget
{
public:
    explicit AccessibleArrow(SpinArrowButton *arrow) : QAccessibleWidget(arrow, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        auto *arrow = static_cast<SpinArrowButton *>(widget());
        if (name == pressAction() && arrow->isEnabled())
            arrow->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

} // namespace

QAccessibleInterface *accessibleSpinEdit(QObject *object)
{
    if (auto *spinEdit = qobject_cast<TSpinEdit *>(object))
        return new AccessibleSpinEdit(spinEdit);
    return nullptr;
}

QAccessibleInterface *accessibleSpinArrow(QObject *object)
{
    if (auto *arrow = dynamic_cast<SpinArrowButton *>(object))
        return new AccessibleArrow(arrow);
    return nullptr;
}

TSpinEdit::TSpinEdit(QWidget *parent)
    : TEdit(parent), m_upButton(new SpinArrowButton(+1, this)),
      m_downButton(new SpinArrowButton(-1, this))
{
    setText(QStringLiteral("0"));
    setTextMargins(0, 0, kArrowWidth, 0);
    m_upButton->installEventFilter(this);
    m_downButton->installEventFilter(this);
    // Named and owned, so that a test can time the repeat by the widget's own timer.
    m_repeatTimer.setParent(this);
    m_repeatTimer.setObjectName(QStringLiteral("repeatTimer"));
    connect(&m_repeatTimer, &QTimer::timeout, this, &TSpinEdit::repeatStep);
    layoutArrows();
    // Screen readers follow the value, which changes with the text.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent change(this, value());
        QAccessible::updateAccessibility(&change);
    });
}

std::int32_t TSpinEdit::minValue() const
{
    return m_minValue;
}

void TSpinEdit::setMinValue(std::int32_t value)
{
    m_minValue = value;
}

std::int32_t TSpinEdit::maxValue() const
{
    return m_maxValue;
}

void TSpinEdit::setMaxValue(std::int32_t value)
{
    m_maxValue = value;
}

std::int32_t TSpinEdit::value() const
{
    return pelmoro::readLevel(text().toStdString(), limitsOf(*this));
}

void TSpinEdit::setValue(std::int32_t value)
{
    setText(QString::number(pelmoro::clampLevel(value, limitsOf(*this))));
}

QWidget *TSpinEdit::upButton() const
{
    return m_upButton;
}

QWidget *TSpinEdit::downButton() const
{
    return m_downButton;
}

void TSpinEdit::stepBy(int delta)
{
    // A control without limits stays at the ends of the 32-bit range (the text is still rewritten
    // in plain decimal, as after every step).
    setValue(pelmoro::steppedLevel(text().toStdString(), limitsOf(*this), delta));
    // As after taking the focus: typing replaces the stepped value.
    if (hasFocus())
        selectAll();
}

bool TSpinEdit::isTypeable(const QString &text) const
{
    return pelmoro::isLevelTypeable(text.toStdString(), locale().decimalPoint().toStdString());
}

void TSpinEdit::refuseKey()
{
    QApplication::beep();
    emit keyRefused();
}

bool TSpinEdit::event(QEvent *event)
{
    // Claim the keys this control handles itself before a shortcut of the window can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return TEdit::event(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(+1);
        event->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Refused, and kept from the window: Enter must not act as a default button.
        refuseKey();
        event->accept();
        return;
    default:
        break;
    }

    // Only a keystroke the edit box would insert as text is filtered; with Ctrl alone (or
    // Ctrl+Shift) it never inserts, and those are the copy, cut, paste and undo keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool insertsText = !event->text().isEmpty() && modifiers != Qt::ControlModifier &&
                             modifiers != (Qt::ControlModifier | Qt::ShiftModifier);
    if (insertsText && !isTypeable(event->text())) {
        refuseKey();
        event->accept();
        return;
    }
    TEdit::keyPressEvent(event);
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method is typed text too.
    if (event->commitString().isEmpty() || isTypeable(event->commitString())) {
        TEdit::inputMethodEvent(event);
        return;
    }
    refuseKey();
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    TEdit::inputMethodEvent(&withoutCommit);
    event->accept();
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    cancelArrow();
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        // The focus is still this control's within the window: nothing has been left.
        break;
    default: {
        if (const auto limited = pelmoro::levelOnLeaving(text().toStdString(), limitsOf(*this)))
            setValue(*limited);
        break;
    }
    }
    TEdit::focusOutEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent *event)
{
    TEdit::resizeEvent(event);
    layoutArrows();
}

void TSpinEdit::changeEvent(QEvent *event)
{
    TEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
        layoutArrows();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            cancelArrow();
        break;
    default:
        break;
    }
}

void TSpinEdit::hideEvent(QHideEvent *event)
{
    cancelArrow();
    TEdit::hideEvent(event);
}

void TSpinEdit::layoutArrows()
{
    // The arrows sit inside the frame; the text margin keeps the text from running under them.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame =
        hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    const int left = width() - frame - kArrowWidth;
    const int inner = std::max(0, height() - 2 * frame);
    const int upHeight = (inner + 1) / 2;
    m_upButton->setGeometry(left, frame, kArrowWidth, upHeight);
    m_downButton->setGeometry(left, frame + upHeight, kArrowWidth, inner - upHeight);
}

bool TSpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    auto *arrow = watched == m_upButton     ? m_upButton
                  : watched == m_downButton ? m_downButton
                                            : nullptr;
    if (arrow == nullptr)
        return TEdit::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click is a press like the first: two quick clicks step
        // twice.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The application gave this control the focus on its way to the arrow; entering by an
        // arrow selects the text like any entry other than a left press in the text.
        if (takeMousePressFocus())
            selectAll();
        if (mouse->button() == Qt::LeftButton)
            pressArrow(arrow);
        return true;
    }
    case QEvent::MouseMove:
        if (arrow == m_heldArrow) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pointerOnHeldArrow = arrow->rect().contains(mouse->position().toPoint());
            arrow->setSunken(m_pointerOnHeldArrow);
        }
        return true;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && arrow == m_heldArrow)
            releaseArrow(arrow->rect().contains(mouse->position().toPoint()));
        return true;
    }
    case QEvent::ContextMenu:
    case QEvent::Wheel:
        // Neither opens the edit box's menu nor reaches the window from the arrows.
        return true;
    default:
        return TEdit::eventFilter(watched, event);
    }
}

void TSpinEdit::pressArrow(SpinArrowButton *arrow)
{
    // A press that got here without the application's focus hand-over (no focus could be given
    // on the way) still moves the focus first, so that the control that had it is left.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    cancelArrow();
    m_heldArrow = arrow;
    m_pointerOnHeldArrow = true;
    arrow->setSunken(true);
    m_repeatTimer.start(pelmoro::kRepeatDelayMs);
}

void TSpinEdit::releaseArrow(bool overArrow)
{
    const int step = m_heldArrow->step();
    cancelArrow();
    if (overArrow)
        stepBy(step);
}

void TSpinEdit::cancelArrow()
{
    m_repeatTimer.stop();
    if (m_heldArrow != nullptr)
        m_heldArrow->setSunken(false);
    m_heldArrow = nullptr;
    m_pointerOnHeldArrow = false;
}

void TSpinEdit::repeatStep()
{
    // The timer keeps its beat while the pointer is off the held arrow, so the steps resume
    // when the pointer comes back.
    m_repeatTimer.setInterval(pelmoro::kRepeatIntervalMs);
    if (m_heldArrow != nullptr && m_pointerOnHeldArrow)
        stepBy(m_heldArrow->step());
}

#include "spinedit.moc"
