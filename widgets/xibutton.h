#pragma once

#include <QAbstractButton>

// The gradient Calculate button. clicked() is its click event.
class TXiButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TXiButton(QWidget *parent = nullptr);
};
