#pragma once

#include <QLineEdit>

// An edit box that selects its whole text whenever it takes the focus other than by a left press
// inside it (Tab, arrow-key moves, a command's setFocus), so typing replaces the text.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // True from a focus change made by a mouse press until that press has been handled: the
    // press decides whether the text gets selected. A subclass whose child widgets receive such
    // a press (the spin edit's arrow buttons) settles it with takeMousePressFocus().
    bool takeMousePressFocus();

private:
    friend class AccessibleEdit; // measures the text from where the cursor is drawn

    bool m_focusByMousePress = false;
};
