#include "forms/Unit1.h"

#include "core/calc.h"
#include "desktop/windowpolicy.h"
#include "forms/about.h"
#include "identity/version.h"
#include "rules/announcement.h"
#include "rules/levels.h"
#include "shell/application.h"
#include "widgets/announce.h"
#include "widgets/image.h"
#include "widgets/styles.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace {

// A fixed-size window: system menu, minimise and close only. A window manager or a title-bar
// decoration that offers maximising or full screen anyway (openbox, Qt's own decoration on
// Wayland) gets nothing from it; minimising is the window's. Centred with the frame the window
// manager adds, which is known before the first showing; a second start of the program opens
// offset from the first, so the player sees it come up.
constexpr WindowPolicy kMainWindowPolicy{
    .flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
    .refused = Qt::WindowMaximized | Qt::WindowFullScreen,
    .titleOnly = false,
    .centred = true,
    .cascaded = true,
};

// A clear button, the input beside it and what it does to that input. The focus then goes to the
// input; no clear button touches the results.
struct ClearButton
{
    QPushButton *button;
    TEdit *input;
    std::function<void()> clear;
};

ClearButton empties(QPushButton *button, TEdit *box)
{
    return {button, box, [box] { box->clear(); }};
}

ClearButton setsToOne(QPushButton *button, TSpinEdit *level)
{
    return {button, level, [level] { level->setValue(pelmoro::kResetLevel); }};
}

// The window's font is an 8-point bitmap face at 96 dpi, 11 pixels high; where it is missing, a
// metric-compatible or at least similar sans-serif face stands in at the same pixel size. Only the
// first installed family is handed to Qt: for a family that is not installed Qt has fontconfig
// sort every font on the system for stand-ins, which costs more at start-up than laying out all
// the window's text, and the face it settles on is the same.
QFont windowFont()
{
    const QStringList preferred = {QStringLiteral("MS Sans Serif"),
                                   QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                   QStringLiteral("DejaVu Sans")};
    const QStringList installed = QFontDatabase::families();
    const auto found = std::find_if(preferred.begin(), preferred.end(), [&](const QString &family) {
        return installed.contains(family, Qt::CaseInsensitive);
    });
    QFont font;
    if (found != preferred.end())
        font.setFamily(*found);
    else
        font.setFamilies(preferred);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// The platform's font for a kind of widget, set so that it does not inherit the window's font.
QFont systemFont(const char *className)
{
    QFont font = QApplication::font(className);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// The level controls' limits are the calculation's rule, shared with pelmoro-calc.
void setLevelLimits(const std::array<TSpinEdit *, 3> &controls)
{
    for (pelmoro::TResourceKind kind : pelmoro::kResourceKinds) {
        controls[kind]->setMinValue(pelmoro::kLevelLimits[kind].minimum);
        controls[kind]->setMaxValue(pelmoro::kLevelLimits[kind].maximum);
    }
}

// A result is read from its first character: a long day count or "∞" must not show only its
// end, which is where QLineEdit leaves the cursor after setText.
void showResult(QLineEdit *box, const std::string &utf8)
{
    box->setText(QString::fromStdString(utf8));
    box->setCursorPosition(0);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    // The window's font before its controls, so that every one is born with it: set afterwards,
    // each edit box would lay its text out a second time, in the new face.
    setFont(windowFont());
    setupUi(this);
    setLevelLimits({mpo, kpo, dpo});
    setupFonts();
    setupPictures();
    setupStatusBar();
    setupGeometry();
    setupTabOrder();
    setupConnections();
}

void TForm1::setupFonts()
{
    setBackgroundRole(QPalette::Button);

    // Labels size themselves to their text, keeping their place: the sizes in the layout are
    // those of the original bitmap face, and a stand-in face must not cut the texts off.
    for (QLabel *label : centralwidget->findChildren<QLabel *>())
        label->adjustSize();

    // No edit box limits its length.
    for (QLineEdit *edit : centralwidget->findChildren<QLineEdit *>())
        edit->setMaxLength(std::numeric_limits<int>::max());

    // The menu bar and the status bar are drawn in the platform's own fonts, as elsewhere on the
    // desktop; only the client area uses the window's font.
    MainMenu1->setFont(systemFont("QMenuBar"));
    // Room between a caption and its shortcut, at any size of the menus' font.
    for (QMenu *menu : {File1, N1})
        menu->setStyle(menuStyle());
    StatusBar1->setFont(systemFont("QStatusBar"));
}

void TForm1::setupPictures()
{
    Image1->setPictureFiles(QStringLiteral(":/pictures/metal.jpg"));
    Image2->setPictureFiles(QStringLiteral(":/pictures/crystal.jpg"));
    Image3->setPictureFiles(QStringLiteral(":/pictures/deuterium.jpg"));
}

void TForm1::setupStatusBar()
{
    // The panels' texts are the window definition's; the version comes from the version record.
    StatusBar1Panel1->setText(StatusBar1Panel1->text().arg(QStringLiteral(PELMORO_SHOWN_VERSION)));
    // Each panel in its own sunken frame, so the two read as separate fields.
    for (QLabel *panel : {StatusBar1Panel0, StatusBar1Panel1})
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // 300 pixels, or as wide as its text in a large desktop font; the window widens with it.
    StatusBar1Panel0->setFixedWidth(std::max(300, StatusBar1Panel0->sizeHint().width()));
    StatusBar1->addWidget(StatusBar1Panel0);
    StatusBar1->addWidget(StatusBar1Panel1, 1); // the last panel runs to the end of the bar
}

int TForm1::statusBarHeight()
{
    // The bar is 19 pixels high, which leaves a panel 12 for its text at the usual fonts; a larger
    // desktop font gets the height its texts need and the window grows by the difference.
    constexpr int designed = 19;
    // The panels as the bar lays them out at that height; the bar is not shown yet, so its layout
    // is run here.
    StatusBar1->setFixedHeight(designed);
    StatusBar1->layout()->setGeometry(StatusBar1->rect());
    const int room = StatusBar1Panel0->contentsRect().height();
    int needed = room;
    for (const QLabel *panel : {StatusBar1Panel0, StatusBar1Panel1}) {
        const QFontMetrics metrics = panel->fontMetrics();
        const QRect ink = metrics.tightBoundingRect(panel->text());
        // A label centres its line, ascent and descent, in the panel; what counts is that the
        // letters' ink lands inside. The line's own height always holds it.
        const auto inkFits = [&](int height) {
            const qreal baseline = (height - metrics.height()) / 2.0 + metrics.ascent();
            return baseline + ink.top() >= 0 && baseline + ink.bottom() + 1 <= height;
        };
        int height = room;
        while (height < metrics.height() && !inkFits(height))
            ++height;
        needed = std::max(needed, height);
    }
    return designed + needed - room;
}

void TForm1::setupGeometry()
{
    setWindowTitle(windowTitle().arg(QStringLiteral(PELMORO_SHOWN_VERSION)));
    applyWindowPolicy(this, kMainWindowPolicy);

    // The client area below the menu bar is 473 x 364 pixels, the status bar's 19 included,
    // where the desktop's status-bar font fits them; a larger font makes the bar taller and wider.
    centreControls();
    StatusBar1->setFixedHeight(statusBarHeight());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TForm1::centreControls()
{
    // The controls are placed to the pixel in 473 x 345. They go into a box of that size, which
    // the client area's layout keeps in its middle when the status bar widens the window.
    auto *controls = new QWidget(centralwidget);
    controls->setFixedSize(473, 345);
    for (QWidget *control :
         centralwidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control != controls)
            control->setParent(controls);
    }
    auto *centring = new QHBoxLayout(centralwidget);
    centring->setContentsMargins(QMargins());
    centring->addWidget(controls, 0, Qt::AlignCenter);
    centralwidget->setFixedHeight(345);
}

auto TForm1::tabOrder() const
{
    return std::to_array<QWidget *>(
        {mp,      mpo,     mr,      kp,        kpo,     kr,         dp,       dpo,
         maxt,    dr,      mgg,     mhh,       mmm,     kgg,        khh,      kmm,
         dgg,     dhh,     dmm,     XiButton1, Button2, StatusBar1, Button3,  Button4,
         Button5, Button6, Button7, Button8,   Button9, Button10,   Button11, Button12});
}

void TForm1::setupTabOrder()
{
    const auto order = tabOrder();
    for (auto it = order.begin(); it + 1 != order.end(); ++it)
        setTabOrder(it[0], it[1]);
    // The edit boxes and level controls keep the arrow keys for their text and their steps; from
    // every other control the arrow keys move the focus.
    for (QWidget *control : order) {
        if (!qobject_cast<QLineEdit *>(control))
            control->installEventFilter(this);
    }
    mp->setFocus();
}

void TForm1::setupConnections()
{
    connect(Calcola1, &QAction::triggered, this, guarded(this, &TForm1::Calcola1Click));
    // A screen reader tells the menu's Ins with the button that does the same.
    XiButton1->setCommandKeys(Calcola1->shortcut());
    connect(XiButton1, &TXiButton::clicked, this, guarded(this, &TForm1::Calcola1Click));
    connect(Esci1, &QAction::triggered, this, guarded(this, &TForm1::Esci1Click));
    connect(About1, &QAction::triggered, this, guarded(this, &TForm1::About1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TForm1::Button2Click));

    const std::array clearButtons{
        empties(Button3, mp),    setsToOne(Button4, mpo),  empties(Button5, mr),
        empties(Button6, kp),    setsToOne(Button7, kpo),  empties(Button8, kr),
        empties(Button9, dp),    setsToOne(Button10, dpo), empties(Button11, dr),
        empties(Button12, maxt),
    };
    for (const ClearButton &row : clearButtons) {
        connect(row.button, &QPushButton::clicked, this, guarded([row] {
                    row.clear();
                    row.input->setFocus();
                }));
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // With Alt held the arrow keys move nothing (Qt's buttons would take them for Tab).
    const bool alt = key->modifiers() & Qt::AltModifier;
    auto *control = static_cast<QWidget *>(watched);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (!alt)
            moveFocusFrom(control, false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!alt)
            moveFocusFrom(control, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused push button, as Space does; the Calculate button has its
        // own Enter rule.
        if (auto *button = qobject_cast<QPushButton *>(control); button && !alt) {
            button->click();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::moveFocusFrom(QWidget *current, bool forward)
{
    const auto order = tabOrder();
    const auto found = std::find(order.begin(), order.end(), current);
    if (found == order.end())
        return;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t index = found - order.begin();
    // The next control that can take the focus, wrapping round; tab stops do not matter here.
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        index = (index + (forward ? 1 : count - 1)) % count;
        QWidget *next = order[static_cast<std::size_t>(index)];
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TForm1::Calcola1Click()
{
    // Levels as they read now: a level control that still has the focus keeps its typed value.
    pelmoro::TCalcInput input;
    input.stock = {mp->text().toStdString(), kp->text().toStdString(), dp->text().toStdString()};
    input.maxTemperature = maxt->text().toStdString();
    input.level = {mpo->value(), kpo->value(), dpo->value()};
    input.requirement = {mr->text().toStdString(), kr->text().toStdString(),
                         dr->text().toStdString()};

    const pelmoro::TCalcOutput output = pelmoro::Calculate(input);

    const auto &metal = output.resource[pelmoro::rkMetal];
    const auto &crystal = output.resource[pelmoro::rkCrystal];
    const auto &deuterium = output.resource[pelmoro::rkDeuterium];
    showResult(mmm, metal.minutes);
    showResult(mhh, metal.hours);
    showResult(mgg, metal.days);
    showResult(kmm, crystal.minutes);
    showResult(khh, crystal.hours);
    showResult(kgg, crystal.days);
    showResult(dmm, deuterium.minutes);
    showResult(dhh, deuterium.hours);
    showResult(dgg, deuterium.days);

    // The result boxes are no tab stops, and a screen reader does not read a box that changes
    // away from the focus: the results are spoken where the user is.
    announceToScreenReader(this, QString::fromStdString(pelmoro::resultsAnnouncement(output)));
}

void TForm1::Button2Click()
{
    mp->clear();
    kp->clear();
    dp->clear();
    mpo->setValue(pelmoro::kResetLevel);
    kpo->setValue(pelmoro::kResetLevel);
    dpo->setValue(pelmoro::kResetLevel);
    mr->clear();
    kr->clear();
    dr->clear();
    for (QLineEdit *result : {mgg, mhh, mmm, kgg, khh, kmm, dgg, dhh, dmm})
        result->clear();
    maxt->clear();
    mp->setFocus();
}

void TForm1::Esci1Click()
{
    close();
}

void TForm1::About1Click()
{
    if (!Aboutdialog) {
        Application->CreateForm(Aboutdialog);
        // Transient for this window, as a dialog that belongs to it: the window manager keeps it
        // above this one and shows this window's icon on it, which it has none of its own.
        Aboutdialog->winId();
        Aboutdialog->windowHandle()->setTransientParent(windowHandle());
    }
    Aboutdialog->exec();
    // The window goes on where the user left it, also where the platform does not hand the
    // activation back by itself.
    activateWindow();
}
