#pragma once

#include "ui_Unit1.h"

#include <QMainWindow>

class TAboutdialog;

// The main window: three columns of inputs and results, one per resource, with the Calculate
// and Reset buttons, a clear button beside every input, the menu and the status bar. The
// handlers only translate between the controls and the calculation; any error they raise is
// shown by the application object.
class TForm1 : public QMainWindow, private Ui::TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Calcola1Click();
    void Button2Click();
    void Esci1Click();
    void About1Click();

    // The steps of building the window, in the order the constructor takes them.
    void setupFonts();
    void setupPictures();
    void setupStatusBar();
    int statusBarHeight();
    void setupGeometry();
    void centreControls();
    void setupTabOrder();
    void setupConnections();

    // Every control in tab order, tab stops or not; the arrow keys walk it from the controls
    // that have no use for them, which are those that are not edit boxes.
    auto tabOrder() const;
    void moveFocusFrom(QWidget *current, bool forward);

    // Created on the first About command, owned by the application object.
    TAboutdialog *Aboutdialog = nullptr;
};
