#pragma once

#include "ui_about.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

// The About box: name, author, version and a few lines about the program. It is created once,
// shown modally any number of times and only hidden in between, so the memo keeps its scroll
// position and the focus comes back to the control that last had it.
class TAboutdialog : public QDialog, private Ui::TAboutdialog
{
    Q_OBJECT
public:
    explicit TAboutdialog(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void OKBtnClick();

    bool m_closingByOk = false;
};
