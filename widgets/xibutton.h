#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QKeySequence>

// The gradient Calculate button. clicked() is its click event.
class TXiButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TXiButton(QWidget *parent = nullptr);

    // The four looks of the face, each with its own colours.
    enum class Look
    {
        Normal,
        Hot,
        Pressed,
        Disabled
    };
    Q_ENUM(Look)

    struct Colours
    {
        QColor face;     // top of the vertical gradient
        QColor gradient; // bottom of the vertical gradient
        QColor dark;     // right and bottom inner line
        QColor light;    // left and top inner line
        QColor border;   // outer one-pixel frame
        QColor text;     // caption
    };

    Look look() const;
    static Colours colours(Look look);
    // Drawn 3 pixels inside the edge while the button has the focus.
    static QColor focusColour();

    // The keys that run the button's command from anywhere in its window (a menu item's
    // shortcut with the same command), told to a screen reader with the button, as the keys that
    // press it. The button does not take them itself: the window's shortcut does.
    QKeySequence commandKeys() const { return m_commandKeys; }
    void setCommandKeys(const QKeySequence &keys) { m_commandKeys = keys; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);

    QKeySequence m_commandKeys;
    bool m_hovered = false;
    bool m_spaceDown = false;        // held down by Space
    bool m_doubleClickPress = false; // held down by the second press of a double click
};
