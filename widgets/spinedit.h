#pragma once

#include "widgets/edit.h"

#include <QTimer>

#include <cstdint>

class SpinArrowButton;

// A mine-level control: an edit box with a pair of up and down arrow buttons at its right edge.
// minValue() == maxValue() means the control has no limits.
class TSpinEdit : public TEdit
{
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue STORED false)
public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    std::int32_t minValue() const;
    void setMinValue(std::int32_t value);
    std::int32_t maxValue() const;
    void setMaxValue(std::int32_t value);

    // The text read as an integer text, or the minimum when it is not one; never clamps and
    // never changes the text.
    std::int32_t value() const;
    // Clamped into minimum ... maximum when they differ; the text becomes the value in decimal.
    void setValue(std::int32_t value);

    // The two arrow buttons: child widgets that never take the focus themselves.
    QWidget *upButton() const;
    QWidget *downButton() const;

signals:
    // A keystroke was refused; the beep has been given.
    void keyRefused();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SpinArrowButton; // presses itself for a screen reader

    void stepBy(int delta);
    bool isTypeable(const QString &text) const;
    void refuseKey();
    void layoutArrows();
    void pressArrow(SpinArrowButton *arrow);
    void releaseArrow(bool overArrow);
    void cancelArrow();
    void repeatStep();

    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 0;
    SpinArrowButton *m_upButton = nullptr;
    SpinArrowButton *m_downButton = nullptr;
    SpinArrowButton *m_heldArrow = nullptr; // held down by the left mouse button
    bool m_pointerOnHeldArrow = false;
    QTimer m_repeatTimer;
};
