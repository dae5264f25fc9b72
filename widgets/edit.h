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
    void mousePressEvent(QMouseEvent *event) override;
};
