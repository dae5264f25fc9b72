#include "core/calc.h"
#include "core/integertext.h"
#include "forms/Unit1.h"
#include "identity/version.h"
#include "rules/levels.h"
#include "shell/application.h"
#include "tests/support/doubledensity.h"
#include "tests/support/errorbox.h"
#include "tests/support/modalwatcher.h"
#include "widgets/edit.h"
#include "widgets/image.h"
#include "widgets/spinedit.h"
#include "widgets/styles.h"
#include "widgets/xibutton.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The nine result boxes in reading order: days, hours, minutes of metal, crystal, deuterium.
const QStringList resultNames = {
    QStringLiteral("mgg"), QStringLiteral("mhh"), QStringLiteral("mmm"),
    QStringLiteral("kgg"), QStringLiteral("khh"), QStringLiteral("kmm"),
    QStringLiteral("dgg"), QStringLiteral("dhh"), QStringLiteral("dmm")};
const QStringList noResults(9, QString());
// Crystal stock 500, level 5, requirement 10000, everything else as the window starts.
const QStringList workedExampleResults = {
    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
    QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("33"),
    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};

// The seven text inputs and the three levels, by control name.
const QStringList inputNames = {QStringLiteral("mp"),  QStringLiteral("mpo"), QStringLiteral("mr"),
                                QStringLiteral("kp"),  QStringLiteral("kpo"), QStringLiteral("kr"),
                                QStringLiteral("dp"),  QStringLiteral("dpo"), QStringLiteral("dr"),
                                QStringLiteral("maxt")};

// The full order, tab stops or not.
const QStringList tabOrder = {
    QStringLiteral("mp"),         QStringLiteral("mpo"),       QStringLiteral("mr"),
    QStringLiteral("kp"),         QStringLiteral("kpo"),       QStringLiteral("kr"),
    QStringLiteral("dp"),         QStringLiteral("dpo"),       QStringLiteral("maxt"),
    QStringLiteral("dr"),         QStringLiteral("mgg"),       QStringLiteral("mhh"),
    QStringLiteral("mmm"),        QStringLiteral("kgg"),       QStringLiteral("khh"),
    QStringLiteral("kmm"),        QStringLiteral("dgg"),       QStringLiteral("dhh"),
    QStringLiteral("dmm"),        QStringLiteral("XiButton1"), QStringLiteral("Button2"),
    QStringLiteral("StatusBar1"), QStringLiteral("Button3"),   QStringLiteral("Button4"),
    QStringLiteral("Button5"),    QStringLiteral("Button6"),   QStringLiteral("Button7"),
    QStringLiteral("Button8"),    QStringLiteral("Button9"),   QStringLiteral("Button10"),
    QStringLiteral("Button11"),   QStringLiteral("Button12")};

// What Calculate gives for texts as the window holds them; the core has its own tests.
QStringList expectedResults(const QMap<QString, QString> &texts)
{
    auto utf8 = [&](const char *name) { return texts.value(QLatin1String(name)).toStdString(); };
    auto level = [&](const char *name, std::int32_t minimum) {
        const std::string text = utf8(name);
        return pelmoro::readIntegerText(text).value_or(minimum);
    };
    pelmoro::TCalcInput input;
    input.stock = {utf8("mp"), utf8("kp"), utf8("dp")};
    input.level = {level("mpo", pelmoro::kLevelLimits[pelmoro::rkMetal].minimum),
                   level("kpo", pelmoro::kLevelLimits[pelmoro::rkCrystal].minimum),
                   level("dpo", pelmoro::kLevelLimits[pelmoro::rkDeuterium].minimum)};
    input.requirement = {utf8("mr"), utf8("kr"), utf8("dr")};
    input.maxTemperature = utf8("maxt");
    const pelmoro::TCalcOutput output = pelmoro::Calculate(input);
    QStringList results;
    for (const auto &resource : output.resource) {
        results << QString::fromStdString(resource.days) << QString::fromStdString(resource.hours)
                << QString::fromStdString(resource.minutes);
    }
    return results;
}

// Sends a key as the keyboard would: to the window that has the focus, through the platform.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget *>(nullptr), key, modifiers);
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

void type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(static_cast<QWidget *>(nullptr), c.toLatin1());
}

void click(QWidget *widget, QPoint at = QPoint())
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

#if defined(__x86_64__) || defined(__i386__)
std::uint16_t x87ControlWord()
{
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
#endif

// What an error box showed.
struct BoxSeen
{
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
};

// The first node at or below node that goes by the name, as a screen reader walks the tree.
QAccessibleInterface *findByName(QAccessibleInterface *node, const QString &name, int depth = 0)
{
    if (!node || depth > 8)
        return nullptr;
    if (node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findByName(node->child(i), name, depth + 1))
            return found;
    }
    return nullptr;
}

// Counts the error boxes shown and the most that were on show at the same time.
class BoxCounter : public QObject
{
public:
    int shown = 0;
    int mostAtOnce = 0;

    void sample() { mostAtOnce = std::max(mostAtOnce, visibleBoxes()); }

    static int visibleBoxes()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
            return qobject_cast<QMessageBox *>(w) && w->isVisible();
        }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
            ++shown;
            sample();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The tight box around the pixels of a text drawn in pure red, in device pixels: the red is told
// from a frame's greys and blues and a selection's or focus's blues, and from the grey of a
// disabled text, by how far its red channel stands above the other two.
QRect redInk(const QImage &image, const QRect &within)
{
    QRect ink;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) - std::max(qGreen(c), qBlue(c)) > 96)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The ink of text in font, drawn in red on white at a device pixel ratio, free of any box.
QRect freeInk(const QString &text, const QFont &font, qreal ratio)
{
    const QFontMetrics metrics(font);
    const QSize room(metrics.horizontalAdvance(text) + 20, metrics.height() + 20);
    QImage image((QSizeF(room) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(QPoint(10, 10 + metrics.ascent()), text);
    painter.end();
    return redInk(image, image.rect());
}

// The largest run of columns with no ink between the first and the last ink of a row of pixels
// (device pixels), where ink is what differs clearly from the row's background, its commonest
// colour.
int widestGap(const QImage &image, const QRect &row)
{
    QHash<QRgb, int> counts;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    const QColor background = std::max_element(counts.cbegin(), counts.cend()).key();
    const auto inked = [&](int x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - background.lightness()) > 48)
                return true;
        }
        return false;
    };
    int first = -1, last = -1, widest = 0, run = 0;
    for (int x = row.left(); x <= row.right(); ++x) {
        if (!inked(x)) {
            ++run;
            continue;
        }
        if (first < 0)
            first = x;
        else
            widest = std::max(widest, run);
        last = x;
        run = 0;
    }
    return first < 0 || first == last ? 0 : widest;
}

// The desktop's settings for the length of a test: the font of every kind of widget, or the
// style, taken back when the test ends, the form made under them gone before that.
class DesktopSettings
{
public:
    DesktopSettings() : m_font(QApplication::font()), m_style(QApplication::style()->name()) {}
    ~DesktopSettings()
    {
        QApplication::setStyle(m_style);
        QApplication::setFont(m_font);
    }
    DesktopSettings(const DesktopSettings &) = delete;
    DesktopSettings &operator=(const DesktopSettings &) = delete;

    static void setFont(int pointSize)
    {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }

private:
    QFont m_font;
    QString m_style;
};

} // namespace

class TestUnit1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void colourAndFont();
    void controls_data();
    void controls();
    void levelLimits();
    void pictures();
    void picturesAtDoubleDensity();
    void accessibleNames_data();
    void accessibleNames();
    void everyControlHasItsOwnName();
    void namesReachTheAccessibilityLayer_data();
    void namesReachTheAccessibilityLayer();
    void statusBar();
    void statusBarAndMenusAtTheDesktopsFont_data();
    void statusBarAndMenusAtTheDesktopsFont();
    void boxesShowWholeNumbers_data();
    void boxesShowWholeNumbers();
    void menu_data();
    void menu();
    void calcolaButtonTellsItsKey();

    void focusStartsInMp();
    void tabWalk_data();
    void tabWalk();
    void arrowKeysMoveTheFocus_data();
    void arrowKeysMoveTheFocus();
    void arrowKeysWalkTheWholeOrder();
    void selectAllOnFocus_data();
    void selectAllOnFocus();
    void shortcutsFromEveryEditBox_data();
    void shortcutsFromEveryEditBox();
    void shiftAndCtrlInsertStillEdit();
    void enterDoesNotCalculate_data();
    void enterDoesNotCalculate();
    void enterPressesAFocusedPushButton();

    void workedExample_data();
    void workedExample();
    void resultsAreSpoken_data();
    void resultsAreSpoken();
    void twoCalculationsGiveTheSame();
    void maximisingIsRefused_data();
    void maximisingIsRefused();
    void resultsReadFromTheStart_data();
    void resultsReadFromTheStart();
    void failedCalculationKeepsEverything_data();
    void failedCalculationKeepsEverything();
    void badInput_data();
    void badInput();
    void holdingEnterShowsOneBoxAtATime();
    void levelTypedAs150_data();
    void levelTypedAs150();
    void reset();
    void clearButtons_data();
    void clearButtons();
    void exit_data();
    void exit();
    void aboutShowsTheSameDialog();
    void shortcutsAreDeadWhileAboutIsOpen();

private:
    template <class T = QWidget> T *control(const QString &name) const
    {
        T *found = m_form->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    TEdit *edit(const QString &name) const { return control<TEdit>(name); }
    TSpinEdit *spin(const QString &name) const { return control<TSpinEdit>(name); }
    QAction *action(const char *name) const { return control<QAction>(QLatin1String(name)); }
    QStringList results() const;
    QMap<QString, QString> inputs() const;
    bool focusByTab(QWidget *target);
    bool typeInto(const QString &name, const QString &text);
    bool typeWorkedExample();
    void chooseFromMenu(const char *menu, const char *item);
    bool waitActive();

    void remakeForm();

    std::unique_ptr<TForm1> m_form;
};

void TestUnit1::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(pelmoro::test::waitForActive(m_form.get()));
    QTRY_COMPARE(QApplication::focusWidget(), control(QStringLiteral("mp")));
}

void TestUnit1::cleanup()
{
    m_form.reset();
}

// A new window under the application's settings as they are now, shown and active.
void TestUnit1::remakeForm()
{
    m_form.reset();
    init();
}

QStringList TestUnit1::results() const
{
    QStringList texts;
    for (const QString &name : resultNames)
        texts << edit(name)->text();
    return texts;
}

QMap<QString, QString> TestUnit1::inputs() const
{
    QMap<QString, QString> texts;
    for (const QString &name : inputNames)
        texts[name] = edit(name)->text();
    return texts;
}

bool TestUnit1::waitActive()
{
    return pelmoro::test::waitFor([&] { return QApplication::activeWindow() == m_form.get(); });
}

// Tabs on until the target has the focus; false if a whole round of tab stops misses it.
bool TestUnit1::focusByTab(QWidget *target)
{
    for (int i = 0; i < 13 && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// Tabs into the control (which selects its text) and types over it; in the control that
// already has the focus, Ctrl+A selects the text first.
bool TestUnit1::typeInto(const QString &name, const QString &text)
{
    if (QApplication::focusWidget() == control(name))
        press(Qt::Key_A, Qt::ControlModifier);
    else if (!focusByTab(control(name)))
        return false;
    if (edit(name)->selectedText() != edit(name)->text())
        return false;
    type(text);
    return edit(name)->text() == text;
}

bool TestUnit1::typeWorkedExample()
{
    return typeInto(QStringLiteral("kp"), QStringLiteral("500")) &&
           typeInto(QStringLiteral("kpo"), QStringLiteral("5")) &&
           typeInto(QStringLiteral("kr"), QStringLiteral("10000"));
}

// Opens the menu by a click on the menu bar and clicks the item.
void TestUnit1::chooseFromMenu(const char *menuName, const char *itemName)
{
    auto *bar = control<QMenuBar>(QStringLiteral("MainMenu1"));
    auto *menu = control<QMenu>(QLatin1String(menuName));
    click(bar, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(pelmoro::test::waitForExposed(menu));
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    click(menu, menu->actionGeometry(action(itemName)).center());
}

void TestUnit1::window()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Pelmoro v " PELMORO_SHOWN_VERSION));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    // 473 x 364 below the menu bar, the status bar's 19 pixels at the bottom of it.
    auto *bar = control<QMenuBar>(QStringLiteral("MainMenu1"));
    const int menuHeight = bar->isNativeMenuBar() ? 0 : bar->height();
    QCOMPARE(m_form->size(), QSize(473, menuHeight + 364));
    QCOMPARE(m_form->minimumSize(), m_form->size());
    QCOMPARE(m_form->maximumSize(), m_form->size());
    QCOMPARE(m_form->centralWidget()->geometry(), QRect(0, menuHeight, 473, 345));
    QCOMPARE(control(QStringLiteral("StatusBar1"))->geometry(),
             QRect(0, menuHeight + 345, 473, 19));

    const QRect area = m_form->screen()->availableGeometry();
    const QPoint offset = m_form->frameGeometry().center() - area.center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off centre by (%1, %2)").arg(offset.x()).arg(offset.y())));
}

void TestUnit1::levelLimits()
{
    // The controls take the limits pelmoro-calc reads levels with; a text that is no integer
    // reads as the minimum.
    const char *names[] = {"mpo", "kpo", "dpo"};
    for (pelmoro::TResourceKind kind : pelmoro::kResourceKinds) {
        TSpinEdit *level = spin(QLatin1String(names[kind]));
        QCOMPARE(level->minValue(), pelmoro::kLevelLimits[kind].minimum);
        QCOMPARE(level->maxValue(), pelmoro::kLevelLimits[kind].maximum);
        level->setText(QStringLiteral("x"));
        QCOMPARE(level->value(), pelmoro::kLevelLimits[kind].minimum);
    }
}

void TestUnit1::colourAndFont()
{
    QCOMPARE(m_form->backgroundRole(), QPalette::Button);
    // An empty spot of the client area shows the button-face colour.
    const QImage shot = m_form->grab().toImage();
    const QPoint empty = m_form->centralWidget()->geometry().topLeft() + QPoint(3, 3);
    QCOMPARE(shot.pixelColor(empty).rgb(), m_form->palette().color(QPalette::Button).rgb());

    const QFont font = m_form->font();
    const QStringList families = {QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                  QStringLiteral("DejaVu Sans")};
    // The first of them that is installed, alone: none before it is installed.
    const QStringList installed = QFontDatabase::families();
    QCOMPARE(font.families().size(), 1);
    const qsizetype chosen = families.indexOf(font.family());
    QVERIFY2(chosen >= 0, qPrintable(font.family()));
    QVERIFY(installed.contains(font.family(), Qt::CaseInsensitive));
    for (qsizetype i = 0; i < chosen; ++i)
        QVERIFY2(!installed.contains(families[i], Qt::CaseInsensitive), qPrintable(families[i]));
    QCOMPARE(font.pixelSize(), 11);
    // One of them is there and is used at that size, and the controls inherit it.
    const QFontInfo used(font);
    QVERIFY2(families.contains(used.family()), qPrintable(used.family()));
    QCOMPARE(used.pixelSize(), 11);
    QCOMPARE(edit(QStringLiteral("mp"))->font(), font);
    QCOMPARE(control<QLabel>(QStringLiteral("Label5"))->font(), font);
}

void TestUnit1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("tabStop");

    auto row = [](const char *name, const char *kind, QRect geometry, const QString &text = {},
                  bool readOnly = false, bool tabStop = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(kind) << geometry << text
                            << readOnly << tabStop;
    };
    row("Label4", "QLabel", {24, 48, 50, 13}, QStringLiteral("Possedute"));
    row("Label5", "QLabel", {7, 92, 67, 13}, QStringLiteral("Livello Miniere"));
    row("Label6", "QLabel", {30, 160, 44, 13}, QStringLiteral("Richieste"));
    row("Image1", "TImage", {104, 8, 42, 22});
    row("Image2", "TImage", {240, 8, 42, 22});
    row("Image3", "TImage", {376, 8, 42, 22});
    row("Label1", "QLabel", {48, 264, 27, 13}, QStringLiteral("Giorni"));
    row("Label2", "QLabel", {56, 288, 17, 13}, QStringLiteral("Ore"));
    row("Label3", "QLabel", {48, 312, 28, 13}, QStringLiteral("Minuti"));
    row("Label7", "QLabel", {346, 124, 34, 13}, QStringLiteral("\u00b0C Max"));
    row("mp", "TEdit", {85, 48, 80, 21}, {}, false, true);
    row("dp", "TEdit", {349, 48, 80, 21}, {}, false, true);
    row("mr", "TEdit", {85, 161, 80, 21}, {}, false, true);
    row("kr", "TEdit", {217, 161, 80, 21}, {}, false, true);
    row("dr", "TEdit", {349, 161, 80, 21}, {}, false, true);
    row("kp", "TEdit", {217, 48, 80, 21}, {}, false, true);
    row("mgg", "TEdit", {113, 256, 40, 21}, {}, true);
    row("mhh", "TEdit", {113, 280, 40, 21}, {}, true);
    row("mmm", "TEdit", {113, 304, 40, 21}, {}, true);
    row("kgg", "TEdit", {237, 256, 40, 21}, {}, true);
    row("khh", "TEdit", {237, 280, 40, 21}, {}, true);
    row("kmm", "TEdit", {237, 304, 40, 21}, {}, true);
    row("dgg", "TEdit", {369, 256, 40, 21}, {}, true);
    row("dhh", "TEdit", {369, 280, 40, 21}, {}, true);
    row("dmm", "TEdit", {369, 304, 40, 21}, {}, true);
    row("Button2", "QPushButton", {352, 205, 75, 25}, QStringLiteral("Reset"), false, true);
    row("Button3", "QPushButton", {165, 48, 25, 21}, QStringLiteral("X"));
    row("Button4", "QPushButton", {165, 88, 25, 21}, QStringLiteral("X"));
    row("Button5", "QPushButton", {165, 160, 25, 21}, QStringLiteral("X"));
    row("Button6", "QPushButton", {297, 48, 25, 21}, QStringLiteral("X"));
    row("Button7", "QPushButton", {297, 88, 25, 21}, QStringLiteral("X"));
    row("Button8", "QPushButton", {297, 160, 25, 21}, QStringLiteral("X"));
    row("Button9", "QPushButton", {429, 48, 25, 21}, QStringLiteral("X"));
    row("Button10", "QPushButton", {429, 88, 25, 21}, QStringLiteral("X"));
    row("Button11", "QPushButton", {428, 160, 25, 21}, QStringLiteral("X"));
    row("mpo", "TSpinEdit", {97, 88, 57, 22}, QStringLiteral("1"), false, true);
    row("kpo", "TSpinEdit", {229, 88, 57, 22}, QStringLiteral("1"), false, true);
    row("dpo", "TSpinEdit", {361, 88, 57, 22}, QStringLiteral("1"), false, true);
    row("maxt", "TEdit", {384, 120, 33, 21}, {}, false, true);
    row("Button12", "QPushButton", {418, 121, 21, 17}, QStringLiteral("X"));
    row("XiButton1", "TXiButton", {196, 200, 81, 41}, QStringLiteral("Calcola"), false, true);
}

void TestUnit1::controls()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QFETCH(bool, tabStop);

    QWidget *widget = control(name);
    QCOMPARE(QByteArray(widget->metaObject()->className()), kind);
    // In the client area, in the box that keeps the controls' layout together.
    QWidget *client = m_form->centralWidget();
    QVERIFY(client->isAncestorOf(widget));
    const QPoint place = widget->mapTo(client, QPoint(0, 0));
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A label keeps its place and sizes itself to its text in whatever face stands in.
        QCOMPARE(place, geometry.topLeft());
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QVERIFY(label->height() >= label->fontMetrics().height());
    } else {
        QCOMPARE(QRect(place, widget->size()), geometry);
    }
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());

    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QCOMPARE(button->text(), text);
    } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->isReadOnly(), readOnly);
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
    }
    if (!qobject_cast<QLabel *>(widget) && !qobject_cast<TImage *>(widget)) {
        // Every control takes the focus on a left press; only the tab stops take it by Tab.
        QVERIFY(widget->focusPolicy() & Qt::ClickFocus);
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), tabStop);
    }
}

void TestUnit1::pictures()
{
    for (const char *name : {"Image1", "Image2", "Image3"}) {
        const QImage picture = control<TImage>(QLatin1String(name))->picture();
        QVERIFY2(!picture.isNull(), name);
        QCOMPARE(picture.size(), QSize(42, 22));
    }
    // Three different pictures.
    QVERIFY(control<TImage>(QStringLiteral("Image1"))->picture() !=
            control<TImage>(QStringLiteral("Image2"))->picture());
    QVERIFY(control<TImage>(QStringLiteral("Image2"))->picture() !=
            control<TImage>(QStringLiteral("Image3"))->picture());
}

// On a screen with two device pixels per logical one each column picture is its 2x drawing,
// pixel for pixel, not the 1x one scaled up.
void TestUnit1::picturesAtDoubleDensity()
{
    // In the run at a scale factor of 2 the grab is the screen's own, not a rendering.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(m_form.get()->devicePixelRatioF(),
                 qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QImage shot = grabAtDoubleDensity(m_form.get());
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    QCOMPARE(shot.size(), m_form->size() * 2);
    const std::pair<const char *, const char *> pictures[] = {
        {"Image1", ":/pictures/metal.jpg"},
        {"Image2", ":/pictures/crystal.jpg"},
        {"Image3", ":/pictures/deuterium.jpg"},
    };
    for (const auto &[name, path] : pictures) {
        auto *image = control<TImage>(QLatin1String(name));
        const QImage file = doubleDensityFile(QLatin1String(path));
        QCOMPARE(file.size(), QSize(84, 44));
        const QString difference =
            differenceFrom(shot, image->mapTo(m_form.get(), QPoint(0, 0)), file);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QLatin1String(name) + QStringLiteral(": ") + difference));
    }
}

void TestUnit1::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    const char *names[][2] = {
        {"mp", "Metallo posseduto"},
        {"mpo", "Livello miniera di metallo"},
        {"mr", "Metallo richiesto"},
        {"kp", "Cristallo posseduto"},
        {"kpo", "Livello miniera di cristallo"},
        {"kr", "Cristallo richiesto"},
        {"dp", "Deuterio posseduto"},
        {"dpo", "Livello miniera di deuterio"},
        {"dr", "Deuterio richiesto"},
        {"maxt", "Temperatura massima (\u00b0C)"},
        {"mgg", "Metallo: giorni"},
        {"mhh", "Metallo: ore"},
        {"mmm", "Metallo: minuti"},
        {"kgg", "Cristallo: giorni"},
        {"khh", "Cristallo: ore"},
        {"kmm", "Cristallo: minuti"},
        {"dgg", "Deuterio: giorni"},
        {"dhh", "Deuterio: ore"},
        {"dmm", "Deuterio: minuti"},
        {"Button3", "Svuota metallo posseduto"},
        {"Button4", "Riporta a 1 il livello della miniera di metallo"},
        {"Button5", "Svuota metallo richiesto"},
        {"Button6", "Svuota cristallo posseduto"},
        {"Button7", "Riporta a 1 il livello della miniera di cristallo"},
        {"Button8", "Svuota cristallo richiesto"},
        {"Button9", "Svuota deuterio posseduto"},
        {"Button10", "Riporta a 1 il livello della miniera di deuterio"},
        {"Button11", "Svuota deuterio richiesto"},
        {"Button12", "Svuota temperatura massima"},
        {"XiButton1", "Calcola"},
        {"Button2", "Reset"},
        {"Image1", "Metallo"},
        {"Image2", "Cristallo"},
        {"Image3", "Deuterio"},
        {"StatusBar1", "Barra di stato"},
    };
    for (const auto &entry : names)
        QTest::newRow(entry[0]) << QString::fromLatin1(entry[0]) << QString::fromUtf8(entry[1]);
}

void TestUnit1::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QCOMPARE(control(name)->accessibleName(), accessibleName);
}

// Screen readers and UI automation find every input, result box, button, picture and the status
// bar by a name of its own; the arrow buttons of a level control are named within it.
void TestUnit1::everyControlHasItsOwnName()
{
    QMap<QString, QString> owners; // accessible name -> control
    int walked = 0;
    for (QWidget *widget : m_form->findChildren<QWidget *>()) {
        const bool named = qobject_cast<QLineEdit *>(widget) ||
                           qobject_cast<QAbstractButton *>(widget) ||
                           qobject_cast<TImage *>(widget) || qobject_cast<QStatusBar *>(widget);
        if (!named || !widget->isVisibleTo(m_form.get()))
            continue;
        ++walked;
        const QString accessibleName = widget->accessibleName();
        QVERIFY2(!accessibleName.trimmed().isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(!owners.contains(accessibleName),
                 qPrintable(
                     QStringLiteral("%1 and %2 are both \"%3\"")
                         .arg(owners.value(accessibleName), widget->objectName(), accessibleName)));
        owners.insert(accessibleName, widget->objectName());
    }
    // 10 inputs, 9 result boxes, 12 buttons, 3 pictures and the status bar.
    QCOMPARE(walked, 35);

    for (const char *name : {"mpo", "kpo", "dpo"}) {
        TSpinEdit *level = spin(QLatin1String(name));
        QCOMPARE(level->upButton()->accessibleName(), QStringLiteral("Aumenta"));
        QCOMPARE(level->downButton()->accessibleName(), QStringLiteral("Diminuisci"));
    }
}

void TestUnit1::namesReachTheAccessibilityLayer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("stock box") << QStringLiteral("mp") << int(QAccessible::EditableText)
                               << QStringLiteral("Metallo posseduto");
    QTest::newRow("level control") << QStringLiteral("kpo") << int(QAccessible::SpinBox)
                                   << QStringLiteral("Livello miniera di cristallo");
    QTest::newRow("result box") << QStringLiteral("dmm") << int(QAccessible::EditableText)
                                << QStringLiteral("Deuterio: minuti");
    QTest::newRow("Calculate button")
        << QStringLiteral("XiButton1") << int(QAccessible::Button) << QStringLiteral("Calcola");
    QTest::newRow("clear button") << QStringLiteral("Button12") << int(QAccessible::Button)
                                  << QStringLiteral("Svuota temperatura massima");
    QTest::newRow("picture") << QStringLiteral("Image2") << int(QAccessible::Graphic)
                             << QStringLiteral("Cristallo");
    QTest::newRow("status bar") << QStringLiteral("StatusBar1") << int(QAccessible::StatusBar)
                                << QStringLiteral("Barra di stato");
}

void TestUnit1::namesReachTheAccessibilityLayer()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);

    QAccessibleInterface *widget = QAccessible::queryAccessibleInterface(control(name));
    QVERIFY(widget && widget->isValid());
    QCOMPARE(widget->text(QAccessible::Name), accessibleName);
    QCOMPARE(int(widget->role()), role);
    // A screen reader walking down from the window finds the control by its name.
    QAccessibleInterface *found =
        findByName(QAccessible::queryAccessibleInterface(m_form.get()), accessibleName);
    QVERIFY(found);
    QCOMPARE(found->object(), control(name));
    if (qobject_cast<TSpinEdit *>(control(name))) {
        QStringList arrows;
        for (int i = 0; i < widget->childCount(); ++i)
            arrows << widget->child(i)->text(QAccessible::Name);
        QCOMPARE(arrows, QStringList({QStringLiteral("Aumenta"), QStringLiteral("Diminuisci")}));
    }
}

void TestUnit1::statusBar()
{
    auto *bar = control<QStatusBar>(QStringLiteral("StatusBar1"));
    QCOMPARE(m_form->statusBar(), bar);
    QVERIFY(!bar->isSizeGripEnabled());
    auto *first = control<QLabel>(QStringLiteral("StatusBar1Panel0"));
    auto *second = control<QLabel>(QStringLiteral("StatusBar1Panel1"));
    QCOMPARE(first->text(), QStringLiteral("Realizzato interamente da Tomvar"));
    QCOMPARE(second->text(), QStringLiteral("Versione " PELMORO_SHOWN_VERSION));
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(first->width(), 300);
    QVERIFY(first->x() < 8);
    QVERIFY(second->x() >= first->geometry().right());
    // Each panel has its own sunken frame: darker along its top and left edges than inside.
    const QImage picture = bar->grab().toImage();
    for (const QLabel *panel : {first, second}) {
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        const QRect area = panel->geometry();
        // Sampled right of the text, where only the panel's face is; the picture is in device
        // pixels.
        const qreal ratio = picture.devicePixelRatio();
        const auto at = [&](int x, int y) {
            return picture.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
        };
        const int x = area.right() - 4;
        const QColor inside = at(x, area.center().y());
        const QColor topEdge = at(x, area.top());
        const QColor leftEdge = at(area.left(), area.center().y());
        QVERIFY2(topEdge.lightness() < inside.lightness() &&
                     leftEdge.lightness() < inside.lightness(),
                 qPrintable(panel->objectName()));
    }
    // The last panel runs to the end of the bar.
    QVERIFY2(second->geometry().right() >= bar->width() - 8,
             qPrintable(QString::number(second->geometry().right())));

    // The platform's status-bar font, not the window's.
    const QFont system = QApplication::font("QStatusBar");
    for (QWidget *widget : {static_cast<QWidget *>(bar), static_cast<QWidget *>(first),
                            static_cast<QWidget *>(second)}) {
        QCOMPARE(widget->font().family(), system.family());
        QCOMPARE(widget->font().pointSizeF(), system.pointSizeF());
        QCOMPARE(widget->font().pixelSize(), system.pixelSize());
        QVERIFY(widget->font().families() != m_form->font().families());
    }
}

void TestUnit1::statusBarAndMenusAtTheDesktopsFont_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("14 pt") << 14;
    QTest::newRow("18 pt") << 18;
    QTest::newRow("24 pt") << 24;
}

// Where the desktop's font is large, the status bar grows with it, so that both panels show their
// whole texts: taller, and the first panel wider than its 300 pixels, the window with it. The
// client area keeps its layout and its size. In the File menu the shortcut keeps its distance
// from the caption.
void TestUnit1::statusBarAndMenusAtTheDesktopsFont()
{
    QFETCH(int, pointSize);
    DesktopSettings settings;
    DesktopSettings::setFont(pointSize);
    remakeForm();

    auto *bar = control<QStatusBar>(QStringLiteral("StatusBar1"));
    QCOMPARE(bar->font().pointSize(), pointSize);
    QVERIFY2(bar->height() >= 19, qPrintable(QString::number(bar->height())));
    QCOMPARE(bar->geometry().bottom(), m_form->rect().bottom());
    QCOMPARE(bar->width(), m_form->width());
    // Each text drawn in red: its pixels in the panel are exactly those of the same text drawn
    // free, so not one column or row of it is cut off.
    for (const char *name : {"StatusBar1Panel0", "StatusBar1Panel1"}) {
        auto *panel = control<QLabel>(QLatin1String(name));
        QPalette palette = panel->palette();
        palette.setColor(panel->foregroundRole(), Qt::red);
        panel->setPalette(palette);
        const QImage shot = panel->grab().toImage();
        const QRect ink = redInk(shot, shot.rect());
        const QRect free = freeInk(panel->text(), panel->font(), shot.devicePixelRatio());
        QVERIFY2(ink.size() == free.size(),
                 qPrintable(QStringLiteral("%1 shows in %2 x %3 device pixels of its %4 x %5")
                                .arg(panel->text())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(free.width())
                                .arg(free.height())));
        QVERIFY(bar->rect().contains(panel->geometry()));
        // And all of it inside the panel's sunken frame, clear of its lines: a text that runs
        // onto them shows its lowest row (g, p, the comma) cut by the frame's shadow.
        const qreal ratio = shot.devicePixelRatio();
        const QRect inside = panel->contentsRect();
        const QRect insideDevice(
            QPoint(int(std::ceil(inside.left() * ratio)), int(std::ceil(inside.top() * ratio))),
            QPoint(int((inside.right() + 1) * ratio) - 1, int((inside.bottom() + 1) * ratio) - 1));
        QVERIFY2(insideDevice.contains(ink),
                 qPrintable(QStringLiteral("%1: ink rows %2 to %3, inside the frame %4 to %5")
                                .arg(panel->text())
                                .arg(ink.top())
                                .arg(ink.bottom())
                                .arg(insideDevice.top())
                                .arg(insideDevice.bottom())));
    }
    QVERIFY(control(QStringLiteral("StatusBar1Panel0"))->width() >= 300);
    // The controls keep their layout, 473 x 345 pixels, in the middle of a window widened for the
    // status bar, right below the menu bar.
    QWidget *client = m_form->centralWidget();
    QCOMPARE(client->height(), 345);
    QCOMPARE(client->geometry().bottom() + 1, bar->y());
    const auto placeOf = [this, client](const char *name) {
        return control(QLatin1String(name))->mapTo(client, QPoint(0, 0));
    };
    const QPoint mp = placeOf("mp");
    QCOMPARE(placeOf("dr") - mp, QPoint(349 - 85, 161 - 48));
    QCOMPARE(placeOf("mmm") - mp, QPoint(113 - 85, 304 - 48));
    const int left = mp.x() - 85;
    QVERIFY2(std::abs(left - (client->width() - 473 - left)) <= 1,
             qPrintable(QStringLiteral("%1 pixels left of the layout in a client area %2 wide")
                            .arg(left)
                            .arg(client->width())));
    QVERIFY(client->width() == m_form->width());
    QCOMPARE(m_form->minimumSize(), m_form->size());
    QCOMPARE(m_form->maximumSize(), m_form->size());

    // The File menu as the player sees it: between "Calcola" and "Ins" at least an em of space.
    auto *file = control<QMenu>(QStringLiteral("File1"));
    auto *menuBar = control<QMenuBar>(QStringLiteral("MainMenu1"));
    click(menuBar, menuBar->actionGeometry(file->menuAction()).center());
    QVERIFY(pelmoro::test::waitForExposed(file));
    QTRY_COMPARE(QApplication::activePopupWidget(), file);
    QCOMPARE(file->font().pointSize(), pointSize);
    const QImage shot = file->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (const char *item : {"Calcola1", "Esci1"}) {
        const QRect row = file->actionGeometry(action(item));
        const QRect device(
            QPoint(int(row.left() * ratio), int(row.top() * ratio)),
            QPoint(int((row.right() + 1) * ratio) - 1, int((row.bottom() + 1) * ratio) - 1));
        const int em = int(file->fontMetrics().horizontalAdvance(QLatin1Char('M')) * ratio);
        // Inside the menu's frame, which runs along the first and the last row's edges.
        const int frame = int(2 * ratio);
        const int gap = widestGap(shot, device.adjusted(frame, frame, -frame, -frame));
        QVERIFY2(gap >= em, qPrintable(QStringLiteral("%1: %2 device pixels between the caption "
                                                      "and the shortcut, an em is %3")
                                           .arg(QLatin1String(item))
                                           .arg(gap)
                                           .arg(em)));
    }
    press(Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
}

void TestUnit1::boxesShowWholeNumbers_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("the application's style") << QString();
    for (const char *name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every box shows the longest number it is made for whole, whatever padding the style puts
// inside its frame: drawn in red, the text's pixels in the box are exactly those of the same
// text drawn free, so not one column or row of it is cut off or scrolled away, with the cursor
// at its end as after typing.
void TestUnit1::boxesShowWholeNumbers()
{
    QFETCH(QString, style);
    DesktopSettings settings;
    if (!style.isEmpty()) {
        if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
            QSKIP(qPrintable(
                QStringLiteral("the %1 style is not installed (Debian: adwaita-qt6)").arg(style)));
        QApplication::setStyle(style);
        remakeForm();
    }
    const QString widest = QString::number(std::numeric_limits<std::int32_t>::min());
    const QString largest = QString::number(std::numeric_limits<std::int32_t>::max());
    struct Box
    {
        const char *name;
        QStringList texts;
    };
    const QStringList stocks{widest, largest};
    const QStringList levels{QStringLiteral("100"), QStringLiteral("-1000")};
    const QStringList results{QStringLiteral("59"), QStringLiteral("99999")};
    const Box boxes[] = {
        {"mp", stocks},
        {"kp", stocks},
        {"dp", stocks},
        {"mr", stocks},
        {"kr", stocks},
        {"dr", stocks},
        {"mpo", levels},
        {"kpo", levels},
        {"dpo", levels},
        {"mgg", results},
        {"khh", results},
        {"dmm", results},
        {"maxt", {QStringLiteral("-130"), QStringLiteral("40")}},
    };
    for (const Box &box : boxes) {
        TEdit *field = edit(QLatin1String(box.name));
        // The room the box gives its text, asked of its style as the box asks: all but
        // kEditFrameInset pixels a side, however the style pads. A style's padding would leave
        // less, and a longer text, a larger face or another scale would be cut.
        QStyleOptionFrame frame;
        frame.initFrom(field);
        frame.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, field);
        frame.state |= QStyle::State_Sunken;
        const QRect room =
            field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
        const QRect least = field->rect().adjusted(kEditFrameInset, kEditFrameInset,
                                                   -kEditFrameInset, -kEditFrameInset);
        QVERIFY2(room.contains(least),
                 qPrintable(QStringLiteral("%1 gives its text %2,%3 %4 x %5 of its %6 x %7")
                                .arg(QLatin1String(box.name))
                                .arg(room.x())
                                .arg(room.y())
                                .arg(room.width())
                                .arg(room.height())
                                .arg(field->width())
                                .arg(field->height())));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Qt::red);
        field->setPalette(palette);
        for (const QString &text : box.texts) {
            field->setText(text);
            field->setCursorPosition(int(text.size()));
            // Twice: the box scrolls its text to the cursor while it paints.
            field->grab();
            const QImage shot = field->grab().toImage();
            const QRect ink = redInk(shot, shot.rect());
            const QRect free = freeInk(text, field->font(), shot.devicePixelRatio());
            QVERIFY2(ink.size() == free.size(),
                     qPrintable(QStringLiteral("%1 shows %2 in %3 x %4 device pixels of its "
                                               "%5 x %6")
                                    .arg(QLatin1String(box.name), text)
                                    .arg(ink.width())
                                    .arg(ink.height())
                                    .arg(free.width())
                                    .arg(free.height())));
        }
    }
}

void TestUnit1::maximisingIsRefused_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
}

// The window has a fixed size: a window manager or decoration that offers maximising or full
// screen anyway leaves it as it is, at its size.
void TestUnit1::maximisingIsRefused()
{
    QFETCH(int, state);
    const QSize size = m_form->size();
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    m_form->setWindowState(Qt::WindowStates(state));
    QTRY_COMPARE(m_form->windowState(), Qt::WindowNoState);
    QTRY_COMPARE(m_form->size(), size);
}

void TestUnit1::resultsReadFromTheStart_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("requirement");
    QTest::addColumn<QString>("days");

    QTest::newRow("seven-digit day count")
        << QStringLiteral("-2147483648") << QStringLiteral("2147483647")
        << QStringLiteral("3376546");
    QTest::newRow("short day count")
        << QString() << QStringLiteral("100000") << QStringLiteral("78");
}

// A result box shows its text from the first character, its cursor at 0 after every write, so
// a long day count is not scrolled to its end; the boxes are narrow for such numbers.
void TestUnit1::resultsReadFromTheStart()
{
    QFETCH(QString, stock);
    QFETCH(QString, requirement);
    QFETCH(QString, days);

    edit(QStringLiteral("mp"))->setText(stock);
    edit(QStringLiteral("mr"))->setText(requirement);
    // The cursor is put back even where a previous result left it elsewhere.
    edit(QStringLiteral("mgg"))->setText(QStringLiteral("12345678901234"));
    press(Qt::Key_Insert);
    QTRY_COMPARE(edit(QStringLiteral("mgg"))->text(), days);
    for (const char *name : {"mgg", "mhh", "mmm", "kgg", "khh", "kmm", "dgg", "dhh", "dmm"}) {
        QLineEdit *result = edit(QLatin1String(name));
        QCOMPARE(result->cursorPosition(), 0);
        QVERIFY(!result->hasSelectedText());
    }
}

void TestUnit1::menu_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // As a screen reader reads it: access key, the keys from the window, shortcut.
    QTest::addColumn<QStringList>("keyBinding");

    QTest::newRow("Calcola1") << QByteArray("Calcola1") << QByteArray("File1")
                              << QStringLiteral("&Calcola") << QStringLiteral("Ins")
                              << texts({"C", "Alt+F C", "Ins"});
    QTest::newRow("Esci1") << QByteArray("Esci1") << QByteArray("File1") << QStringLiteral("&Esci")
                           << QStringLiteral("F4") << texts({"E", "Alt+F E", "F4"});
    // "?" has no access key, so nothing leads from the window to About by letters.
    QTest::newRow("About1") << QByteArray("About1") << QByteArray("N1") << QStringLiteral("&About")
                            << QStringLiteral("F1") << texts({"A", "", "F1"});
}

void TestUnit1::menu()
{
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, menu);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);

    auto *bar = control<QMenuBar>(QStringLiteral("MainMenu1"));
    QCOMPARE(m_form->menuBar(), bar);
    auto *file = control<QMenu>(QStringLiteral("File1"));
    auto *help = control<QMenu>(QStringLiteral("N1"));
    QCOMPARE(bar->actions(), QList<QAction *>({file->menuAction(), help->menuAction()}));
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(help->title(), QStringLiteral("?"));
    QVERIFY(QKeySequence::mnemonic(help->title()).isEmpty());

    QAction *entry = action(item.constData());
    QVERIFY(control<QMenu>(QString::fromLatin1(menu))->actions().contains(entry));
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcuts().size(), 1);
    QCOMPARE(entry->shortcut().toString(QKeySequence::NativeText), shortcut);
    QCOMPARE(entry->shortcutContext(), Qt::WindowShortcut);

    // The keys a screen reader announces with the item, found as it walks the menu's tree.
    QFETCH(QStringList, keyBinding);
    QAccessibleInterface *node =
        findByName(QAccessible::queryAccessibleInterface(control<QMenu>(QString::fromLatin1(menu))),
                   QString(caption).remove(u'&'));
    QVERIFY(node);
    QAccessibleActionInterface *actions = node->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().size(), 1);
    QCOMPARE(actions->keyBindingsForAction(actions->actionNames().constFirst()), keyBinding);
}

// A screen reader on the Calcola button hears the key that runs the calculation from anywhere in
// the window, and the button presses through the accessibility layer as by a click.
void TestUnit1::calcolaButtonTellsItsKey()
{
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(control(QStringLiteral("XiButton1")));
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Calcola"));
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    const QString press = QAccessibleActionInterface::pressAction();
    QCOMPARE(actions->actionNames().constFirst(), press);
    QCOMPARE(actions->keyBindingsForAction(press), QStringList{QStringLiteral("Ins")});

    // The worked example: 500 crystal, a level-5 mine, 10000 wanted.
    edit(QStringLiteral("kp"))->setText(QStringLiteral("500"));
    spin(QStringLiteral("kpo"))->setValue(5);
    edit(QStringLiteral("kr"))->setText(QStringLiteral("10000"));
    actions->doAction(press);
    QCOMPARE(edit(QStringLiteral("kgg"))->text(), QStringLiteral("2"));
    QCOMPARE(edit(QStringLiteral("khh"))->text(), QStringLiteral("7"));
    QCOMPARE(edit(QStringLiteral("kmm"))->text(), QStringLiteral("33"));
}

void TestUnit1::focusStartsInMp()
{
    QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("mp")));
}

void TestUnit1::tabWalk_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

void TestUnit1::tabWalk()
{
    QFETCH(bool, backwards);
    QStringList walk = {
        QStringLiteral("mpo"),       QStringLiteral("mr"),      QStringLiteral("kp"),
        QStringLiteral("kpo"),       QStringLiteral("kr"),      QStringLiteral("dp"),
        QStringLiteral("dpo"),       QStringLiteral("maxt"),    QStringLiteral("dr"),
        QStringLiteral("XiButton1"), QStringLiteral("Button2"), QStringLiteral("mp")};
    if (backwards) {
        std::reverse(walk.begin(), walk.end() - 1);
    }
    for (const QString &expected : walk) {
        if (backwards)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
}

void TestUnit1::arrowKeysMoveTheFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    auto row = [](const char *name, const char *from, Qt::Key key, const char *to) {
        QTest::newRow(name) << QString::fromLatin1(from) << int(key) << QString::fromLatin1(to);
    };
    row("Calcola Left to a result box", "XiButton1", Qt::Key_Left, "dmm");
    row("Calcola Up", "XiButton1", Qt::Key_Up, "dmm");
    row("Calcola Right", "XiButton1", Qt::Key_Right, "Button2");
    row("Calcola Down", "XiButton1", Qt::Key_Down, "Button2");
    row("Reset Right to the status bar", "Button2", Qt::Key_Right, "StatusBar1");
    row("Reset Left", "Button2", Qt::Key_Left, "XiButton1");
    row("status bar Right", "StatusBar1", Qt::Key_Right, "Button3");
    row("status bar Up", "StatusBar1", Qt::Key_Up, "Button2");
    row("clear button Left", "Button3", Qt::Key_Left, "StatusBar1");
    row("clear button Down", "Button7", Qt::Key_Down, "Button8");
    row("last control wraps round", "Button12", Qt::Key_Right, "mp");
    row("Button11 Right", "Button11", Qt::Key_Right, "Button12");
    row("edit box keeps Right", "mp", Qt::Key_Right, "mp");
    row("result box keeps Left", "kgg", Qt::Key_Left, "kgg");
}

void TestUnit1::arrowKeysMoveTheFocus()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    // A click would run the button's command, which moves the focus on.
    QWidget *start = control(from);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    press(Qt::Key(key));
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    press(Qt::Key(key), Qt::ShiftModifier);
    const qsizetype there = tabOrder.indexOf(to);
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    // Shift makes no difference on the controls that move the focus; edit boxes keep the keys.
    const bool moves = to.startsWith(QLatin1String("Button")) || to == QLatin1String("XiButton1") ||
                       to == QLatin1String("StatusBar1");
    if (moves)
        to = tabOrder[(there + (forward ? 1 : tabOrder.size() - 1)) % tabOrder.size()];
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // With Alt the keys move nothing.
    press(Qt::Key(key), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void TestUnit1::arrowKeysWalkTheWholeOrder()
{
    // Right from Calcola walks every later control, tab stops or not, and wraps round to mp;
    // Left from Button12 walks back to Calcola and on into the result boxes.
    const qsizetype calcola = tabOrder.indexOf(QStringLiteral("XiButton1"));
    click(control(QStringLiteral("XiButton1")));
    for (qsizetype i = calcola + 1; i < tabOrder.size(); ++i) {
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), tabOrder[i]);
    }
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("mp"));

    control(QStringLiteral("Button12"))->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = tabOrder.size() - 2; i >= calcola - 1; --i) {
        press(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget()->objectName(), tabOrder[i]);
    }
}

void TestUnit1::selectAllOnFocus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");

    for (const char *name : {"kp", "kpo", "maxt"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 by Tab").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << QStringLiteral("tab");
        QTest::newRow(qPrintable(QStringLiteral("%1 by a click inside").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << QStringLiteral("click");
    }
    QTest::newRow("result box by an arrow key") << QStringLiteral("dmm") << QStringLiteral("arrow");
    QTest::newRow("mpo by its clear button") << QStringLiteral("mpo") << QStringLiteral("clear");
}

void TestUnit1::selectAllOnFocus()
{
    QFETCH(QString, name);
    QFETCH(QString, how);

    TEdit *box = edit(name);
    // Something to select: a calculation fills the result boxes.
    edit(QStringLiteral("kp"))->setText(QStringLiteral("500"));
    edit(QStringLiteral("maxt"))->setText(QStringLiteral("-40"));
    spin(QStringLiteral("kpo"))->setText(QStringLiteral("12"));
    press(Qt::Key_Insert);
    QVERIFY(!box->text().isEmpty());
    if (how == QLatin1String("clear")) {
        QVERIFY(typeInto(name, QStringLiteral("77")));
        click(control(QStringLiteral("Button4")));
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), QStringLiteral("1"));
        QCOMPARE(box->selectedText(), QStringLiteral("1"));
    } else if (how == QLatin1String("tab")) {
        QVERIFY(focusByTab(box));
        QCOMPARE(box->selectedText(), box->text());
    } else if (how == QLatin1String("click")) {
        click(box, QPoint(3, box->height() / 2));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(!box->hasSelectedText());
    } else {
        click(control(QStringLiteral("XiButton1")));
        press(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), box->text());
    }
}

void TestUnit1::shortcutsFromEveryEditBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");

    QStringList boxes = inputNames;
    boxes << resultNames;
    for (const QString &name : boxes) {
        QTest::newRow(qPrintable(name + QStringLiteral(" Ins"))) << name << int(Qt::Key_Insert);
        QTest::newRow(qPrintable(name + QStringLiteral(" F1"))) << name << int(Qt::Key_F1);
        QTest::newRow(qPrintable(name + QStringLiteral(" F4"))) << name << int(Qt::Key_F4);
    }
}

void TestUnit1::shortcutsFromEveryEditBox()
{
    QFETCH(QString, name);
    QFETCH(int, key);

    // The worked example, so that a calculation shows.
    edit(QStringLiteral("kp"))->setText(QStringLiteral("500"));
    spin(QStringLiteral("kpo"))->setText(QStringLiteral("5"));
    edit(QStringLiteral("kr"))->setText(QStringLiteral("10000"));
    TEdit *box = edit(name);
    click(box, QPoint(3, box->height() / 2));
    QCOMPARE(QApplication::focusWidget(), box);
    const QString before = box->text();

    QPointer<QWidget> about;
    ModalWatcher watcher([&](QWidget *modal) {
        about = modal;
        QVERIFY(pelmoro::test::waitFor([&] { return QApplication::activeWindow() == modal; }));
        press(Qt::Key_Return);
    });
    press(Qt::Key(key));

    switch (key) {
    case Qt::Key_Insert:
        QCOMPARE(results(), workedExampleResults);
        QCOMPARE(watcher.seen(), 0);
        QCOMPARE(QApplication::focusWidget(), box);
        // An input keeps its text: the key went to the menu, not to the box.
        if (resultNames.contains(name))
            QCOMPARE(box->text(), workedExampleResults[resultNames.indexOf(name)]);
        else
            QCOMPARE(box->text(), before);
        break;
    case Qt::Key_F1:
        QCOMPARE(watcher.seen(), 1);
        QVERIFY(!watcher.timedOut());
        QVERIFY(about && about->inherits("TAboutdialog"));
        QVERIFY(m_form->isVisible());
        QCOMPARE(results(), noResults);
        break;
    case Qt::Key_F4:
        QCOMPARE(watcher.seen(), 0);
        QVERIFY(!m_form->isVisible());
        break;
    }
}

void TestUnit1::shiftAndCtrlInsertStillEdit()
{
    QVERIFY(typeInto(QStringLiteral("mp"), QStringLiteral("123")));
    press(Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    press(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("123"));

    QVERIFY(focusByTab(control(QStringLiteral("mr"))));
    press(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit(QStringLiteral("mr"))->text(), QStringLiteral("123"));
    // Neither was taken for Calculate.
    QCOMPARE(results(), noResults);
}

void TestUnit1::enterDoesNotCalculate_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"mp", "mpo", "kr", "maxt", "kmm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestUnit1::enterDoesNotCalculate()
{
    QFETCH(QString, name);
    edit(QStringLiteral("kp"))->setText(QStringLiteral("500"));
    click(edit(name), QPoint(3, 5));
    ModalWatcher watcher([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    QCOMPARE(results(), noResults);
    QCOMPARE(watcher.seen(), 0);
    QCOMPARE(QApplication::focusWidget(), edit(name));
}

void TestUnit1::enterPressesAFocusedPushButton()
{
    QVERIFY(typeInto(QStringLiteral("mp"), QStringLiteral("123")));
    click(control(QStringLiteral("Button3")));
    QVERIFY(edit(QStringLiteral("mp"))->text().isEmpty());
    QVERIFY(typeInto(QStringLiteral("kr"), QStringLiteral("9")));
    QVERIFY(focusByTab(control(QStringLiteral("Button2"))));
    press(Qt::Key_Return);
    QVERIFY(edit(QStringLiteral("kr"))->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("mp")));
}

void TestUnit1::workedExample_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("Calculate button") << QStringLiteral("button");
    QTest::newRow("menu item") << QStringLiteral("menu");
    QTest::newRow("menu by its access keys") << QStringLiteral("access keys");
    QTest::newRow("Ins") << QStringLiteral("Ins");
}

// Records the accessible role and name of a named widget each time it is shown.
class ShowRecorder : public QObject
{
public:
    explicit ShowRecorder(const QString &name) : m_name(name) { qApp->installEventFilter(this); }

    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(watched);
            auto *widget = static_cast<QWidget *>(watched);
            shown << QString::number(int(node->role())) + u' ' + node->text(QAccessible::Name);
            if (!widget->size().isEmpty() || widget->focusPolicy() != Qt::NoFocus)
                shown << QStringLiteral("takes room or the focus");
        }
        return false;
    }

private:
    QString m_name;
};

void TestUnit1::resultsAreSpoken_data()
{
    QTest::addColumn<QStringList>("typed"); // control, text, control, text, ...
    QTest::addColumn<QString>("spoken");

    QTest::newRow("worked example")
        << texts({"kp", "500", "kpo", "5", "kr", "10000"})
        << QStringLiteral("Metallo: 0 giorni, 0 ore, 0 minuti. Cristallo: 2 giorni, 7 ore, 33 "
                          "minuti. Deuterio: 0 giorni, 0 ore, 0 minuti.");
    QTest::newRow("one day takes the singular")
        << texts({"mr", "1272"})
        << QStringLiteral("Metallo: 1 giorno, 0 ore, 0 minuti. Cristallo: 0 giorni, 0 ore, 0 "
                          "minuti. Deuterio: 0 giorni, 0 ore, 0 minuti.");
    QTest::newRow("one hour and one minute take the singular")
        << texts({"mpo", "100", "mr", "1", "kr", "32"})
        << QStringLiteral("Metallo: 0 giorni, 0 ore, 1 minuto. Cristallo: 0 giorni, 1 ora, 1 "
                          "minuto. Deuterio: 0 giorni, 0 ore, 0 minuti.");
    QTest::newRow("never reached")
        << texts({"dpo", "0", "mr", "100", "kr", "100", "dr", "100"})
        << QStringLiteral("Metallo: 0 giorni, 1 ora, 54 minuti. Cristallo: 0 giorni, 3 ore, 8 "
                          "minuti. Deuterio: la quantità richiesta non sarà mai raggiunta.");
}

// After each calculation a notification appears with the results as sentences, the focus staying
// where it was; a failed calculation adds none.
void TestUnit1::resultsAreSpoken()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, spoken);

    // Each appearance of the notification, with its role and name as the bus reads them then.
    ShowRecorder recorder(QStringLiteral("announcement"));
    QStringList &shown = recorder.shown;

    for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
        QVERIFY(typeInto(typed[i], typed[i + 1]));
    QWidget *focus = QApplication::focusWidget();
    press(Qt::Key_Insert);
    const QString notification = QString::number(int(QAccessible::Notification)) + u' ';
    QTRY_COMPARE(shown, QStringList{notification + spoken});
    QCOMPARE(QApplication::focusWidget(), focus);
    // The same again is spoken again.
    press(Qt::Key_Insert);
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), notification + spoken);

    QVERIFY(typeInto(QStringLiteral("maxt"), QStringLiteral("x")));
    QSignalSpy calculations(action("Calcola1"), &QAction::triggered);
    ModalWatcher watcher([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    press(Qt::Key_Insert);
    QTRY_COMPARE(watcher.seen(), 1);
    QCOMPARE(calculations.size(), 1);
    QCOMPARE(shown.size(), 2);
}

void TestUnit1::workedExample()
{
    QFETCH(QString, trigger);
    QVERIFY(typeWorkedExample());
    const QMap<QString, QString> typed = inputs();
    QSignalSpy calculations(action("Calcola1"), &QAction::triggered);
    QSignalSpy clicks(control<TXiButton>(QStringLiteral("XiButton1")), &TXiButton::clicked);

    if (trigger == QLatin1String("button")) {
        click(control(QStringLiteral("XiButton1")));
    } else if (trigger == QLatin1String("menu")) {
        chooseFromMenu("File1", "Calcola1");
    } else if (trigger == QLatin1String("access keys")) {
        press(Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), control(QStringLiteral("File1")));
        press(Qt::Key_C);
    } else {
        press(Qt::Key_Insert);
    }

    QTRY_COMPARE(results(), workedExampleResults);
    QCOMPARE(calculations.size() + clicks.size(), 1);
    QCOMPARE(inputs(), typed);
    // The button takes the focus when pressed; the menu and Ins leave it where it was.
    QTRY_COMPARE(QApplication::focusWidget(),
                 control(trigger == QLatin1String("button") ? QStringLiteral("XiButton1")
                                                            : QStringLiteral("kr")));
}

void TestUnit1::twoCalculationsGiveTheSame()
{
    QVERIFY(typeInto(QStringLiteral("mp"), QStringLiteral("100")));
    QVERIFY(typeInto(QStringLiteral("mpo"), QStringLiteral("10")));
    QVERIFY(typeInto(QStringLiteral("mr"), QStringLiteral("50000")));
    QVERIFY(typeInto(QStringLiteral("dpo"), QStringLiteral("12")));
    QVERIFY(typeInto(QStringLiteral("maxt"), QStringLiteral("-40")));
    QVERIFY(typeInto(QStringLiteral("dr"), QStringLiteral("90000")));
    const QStringList expected = expectedResults(inputs());
    QVERIFY(expected != noResults);

    click(control(QStringLiteral("XiButton1")));
    QCOMPARE(results(), expected);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // two clicks, not a double click
    click(control(QStringLiteral("XiButton1")));
    QCOMPARE(results(), expected);
}

void TestUnit1::failedCalculationKeepsEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<bool>("byButton");

    QTest::newRow("letters in a stock, Ins")
        << QStringLiteral("mp") << QStringLiteral("abc")
        << QStringLiteral("'abc' is not a valid integer value.") << QString() << false;
    QTest::newRow("letter after a requirement, button")
        << QStringLiteral("kr") << QStringLiteral("10000x")
        << QStringLiteral("'10000x' is not a valid integer value.") << QStringLiteral("10000")
        << true;
    QTest::newRow("decimal temperature, Ins")
        << QStringLiteral("maxt") << QStringLiteral("1.5")
        << QStringLiteral("'1.5' is not a valid integer value.") << QString() << false;
    QTest::newRow("overflowing crystal level, Ins")
        << QStringLiteral("kpo") << QStringLiteral("200000")
        << QStringLiteral("Floating point overflow.") << QStringLiteral("5") << false;
    QTest::newRow("overflowing deuterium level, button")
        << QStringLiteral("dpo") << QStringLiteral("200000")
        << QStringLiteral("Floating point overflow.") << QStringLiteral("1") << true;
}

void TestUnit1::failedCalculationKeepsEverything()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, fixed);
    QFETCH(bool, byButton);

    QVERIFY(typeWorkedExample());
    press(Qt::Key_Insert);
    QCOMPARE(results(), workedExampleResults);

    QVERIFY(typeInto(name, typed));
    const QMap<QString, QString> before = inputs();
    QWidget *focused = byButton ? control(QStringLiteral("XiButton1")) : control(name);

    BoxSeen box;
    ModalWatcher watcher([&](QWidget *modal) {
        auto *messageBox = qobject_cast<QMessageBox *>(modal);
        ++box.count;
        if (messageBox) {
            box.title = messageBox->windowTitle();
            box.text = messageBox->text();
            box.icon = messageBox->icon();
            box.buttons = messageBox->standardButtons();
            box.parent = messageBox->parentWidget();
            // The inputs are as typed while it is up.
            QCOMPARE(inputs(), before);
        }
        QVERIFY(pelmoro::test::waitFor([&] { return QApplication::activeWindow() == modal; }));
        press(Qt::Key_Return);
    });
    if (byButton)
        click(control(QStringLiteral("XiButton1")));
    else
        press(Qt::Key_Insert);

    QCOMPARE(box.count, 1);
    QVERIFY(!watcher.timedOut());
    QCOMPARE(box.title, QStringLiteral("Pelmoro by Tomvar"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent, m_form.get());

    // Nothing undone: old results, inputs as typed, and the window takes input again where it
    // left off.
    QVERIFY(waitActive());
    QCOMPARE(results(), workedExampleResults);
    QCOMPARE(inputs(), before);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
#if defined(__x86_64__) || defined(__i386__)
    QCOMPARE(x87ControlWord() & 0x0F3F, 0x033F);
#endif

    // The next ordinary calculation works.
    QVERIFY(typeInto(name, fixed.isEmpty() ? QStringLiteral("0") : fixed));
    if (fixed.isEmpty()) {
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
    }
    const QStringList expected = expectedResults(inputs());
    press(Qt::Key_Insert);
    QCOMPARE(results(), expected);
    QCOMPARE(watcher.seen(), 1);
}

void TestUnit1::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted"); // otherwise typed

    QString mebibyte(1 << 20, u'0');
    for (qsizetype i = 0; i < mebibyte.size(); ++i)
        mebibyte[i] = QChar(static_cast<char16_t>(u'0' + i % 10));
    QTest::newRow("a mebibyte of digits pasted into a stock")
        << QStringLiteral("mp") << mebibyte << true;
    QTest::newRow("fullwidth digits pasted into a stock")
        << QStringLiteral("kp") << QStringLiteral("\uff11\uff12\uff13") << true;
    QTest::newRow("Arabic-Indic digits pasted into a requirement")
        << QStringLiteral("dr") << QStringLiteral("\u0661\u0662\u0663") << true;
    QTest::newRow("a control character pasted after digits")
        << QStringLiteral("mr") << QStringLiteral("12\u0001") << true;
    QTest::newRow("a TAB pasted before digits")
        << QStringLiteral("kr") << QStringLiteral("\t100") << true;
    QTest::newRow("a NUL pasted between digits")
        << QStringLiteral("maxt") << (QStringLiteral("12") + QChar(0) + QStringLiteral("3"))
        << true;
    QTest::newRow("spaces typed into a stock")
        << QStringLiteral("dp") << QStringLiteral("   ") << false;
}

// Whatever lands in an edit box, Calculate answers with the conversion error in a box that
// comes up at a sane size with the start and the end of the message, and the window keeps the
// text exactly as it is and the results it showed.
void TestUnit1::badInput()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, pasted);

    QVERIFY(typeWorkedExample());
    press(Qt::Key_Insert);
    QCOMPARE(results(), workedExampleResults);

    QVERIFY(focusByTab(control(name)));
    press(Qt::Key_A, Qt::ControlModifier);
    if (pasted) {
        QApplication::clipboard()->setText(text);
        press(Qt::Key_V, Qt::ControlModifier);
    } else {
        type(text);
    }
    QCOMPARE(edit(name)->text(), text);
    const QMap<QString, QString> before = inputs();

    const QString message = QStringLiteral("'%1' is not a valid integer value.").arg(text);
    const QString shown =
        message.size() <= 300 ? message : message.first(200) + QChar(0x2026) + message.last(60);
    QString boxText;
    QString layoutProblem = QStringLiteral("no box");
    ModalWatcher watcher([&](QWidget *modal) {
        QVERIFY(pelmoro::test::waitFor([&] { return QApplication::activeWindow() == modal; }));
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxText = box->text();
            layoutProblem = errorBoxLayoutProblem(box);
        }
        QCOMPARE(inputs(), before);
        press(Qt::Key_Return);
    });
    press(Qt::Key_Insert);

    QCOMPARE(watcher.seen(), 1);
    QVERIFY(!watcher.timedOut());
    QCOMPARE(readableText(boxText), shown);
    QVERIFY2(boxText.size() <= 400, qPrintable(QString::number(boxText.size())));
    QVERIFY2(layoutProblem.isEmpty(), qPrintable(layoutProblem));

    QVERIFY(waitActive());
    QCOMPARE(results(), workedExampleResults);
    QCOMPARE(inputs(), before);
    QTRY_COMPARE(QApplication::focusWidget(), control(name));
}

// Enter held down on the Calculate button with a bad input: every key-down calculates, but while
// a box is up the window takes no keys, so the boxes come one after another, never two at once.
// The keys go the way the keyboard's do, to the window that has the focus, auto-repeat marked.
void TestUnit1::holdingEnterShowsOneBoxAtATime()
{
    QVERIFY(typeInto(QStringLiteral("mp"), QStringLiteral("abc")));
    QVERIFY(focusByTab(control(QStringLiteral("XiButton1"))));
    const QMap<QString, QString> before = inputs();

    BoxCounter boxes;
    qApp->installEventFilter(&boxes);
    constexpr int presses = 60;
    int sent = 0;
    bool released = false;
    bool done = false;
    bool forced = false;
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    QObject context;
    QTimer burst;
    burst.setInterval(3);
    connect(&burst, &QTimer::timeout, &context, [&] {
        boxes.sample();
        if (deadline.hasExpired()) {
            // Closed by force, however many there are, so that a failing test ends.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                    forced = true;
                    box->reject();
                }
            }
            done = true;
            burst.stop();
            return;
        }
        if (sent < presses) {
            // Sent from a posted call, not from this slot: a box's modal loop running inside the
            // slot would keep the timer from firing again until the box closed.
            const bool repeat = sent > 0;
            ++sent;
            QMetaObject::invokeMethod(
                &context,
                [repeat] {
                    if (QWindow *window = QGuiApplication::focusWindow())
                        QTest::simulateEvent(window, true, Qt::Key_Return, Qt::NoModifier,
                                             QStringLiteral("\r"), repeat);
                },
                Qt::QueuedConnection);
            return;
        }
        if (!released) {
            released = true;
            if (QWindow *window = QGuiApplication::focusWindow())
                QTest::simulateEvent(window, false, Qt::Key_Return, Qt::NoModifier,
                                     QStringLiteral("\r"), false);
            return;
        }
        // The key is up; the last box, if one is still on show, is closed as a user would.
        if (BoxCounter::visibleBoxes() > 0) {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeWindow()))
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        done = true;
        burst.stop();
    });
    burst.start();
    QVERIFY(pelmoro::test::waitFor([&] { return done; }));
    qApp->removeEventFilter(&boxes);

    QCOMPARE(boxes.mostAtOnce, 1);
    QVERIFY2(boxes.shown > 1, qPrintable(QString::number(boxes.shown)));
    QCOMPARE(sent, presses);
    QVERIFY(!forced);
    QCOMPARE(BoxCounter::visibleBoxes(), 0);

    // Nothing undone, nothing calculated, and the window works normally afterwards.
    QVERIFY(waitActive());
    QCOMPARE(inputs(), before);
    QCOMPARE(results(), noResults);
    click(control(QStringLiteral("Button3")));
    QVERIFY(edit(QStringLiteral("mp"))->text().isEmpty());
    QVERIFY(typeWorkedExample());
    press(Qt::Key_Insert);
    QCOMPARE(results(), workedExampleResults);
}

void TestUnit1::levelTypedAs150_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("levelShown");
    QTest::addColumn<int>("levelUsed"); // 0: no calculation

    QTest::newRow("Tab") << QStringLiteral("Tab") << QStringLiteral("100") << 0;
    QTest::newRow("Ins") << QStringLiteral("Ins") << QStringLiteral("150") << 150;
    QTest::newRow("menu item") << QStringLiteral("menu") << QStringLiteral("150") << 150;
    QTest::newRow("Calculate button") << QStringLiteral("button") << QStringLiteral("100") << 100;
    QTest::newRow("arrow of kpo") << QStringLiteral("arrow") << QStringLiteral("100") << 0;
    QTest::newRow("clear button of mp") << QStringLiteral("clear") << QStringLiteral("100") << 0;
}

void TestUnit1::levelTypedAs150()
{
    QFETCH(QString, action);
    QFETCH(QString, levelShown);
    QFETCH(int, levelUsed);

    QVERIFY(typeInto(QStringLiteral("mp"), QStringLiteral("7")));
    QVERIFY(typeInto(QStringLiteral("mr"), QStringLiteral("1000000")));
    // Typed last, so it still has the focus and its leaving rule has not run.
    QVERIFY(typeInto(QStringLiteral("mpo"), QStringLiteral("150")));

    QMap<QString, QString> at150 = inputs();
    QMap<QString, QString> at100 = at150;
    at100[QStringLiteral("mpo")] = QStringLiteral("100");
    // The two levels give different results, so the test sees which one was used.
    QVERIFY(expectedResults(at150) != expectedResults(at100));

    if (action == QLatin1String("Tab")) {
        press(Qt::Key_Tab);
    } else if (action == QLatin1String("Ins")) {
        press(Qt::Key_Insert);
    } else if (action == QLatin1String("menu")) {
        chooseFromMenu("File1", "Calcola1");
    } else if (action == QLatin1String("button")) {
        click(control(QStringLiteral("XiButton1")));
    } else if (action == QLatin1String("arrow")) {
        click(spin(QStringLiteral("kpo"))->upButton());
        QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("kpo")));
        QCOMPARE(edit(QStringLiteral("kpo"))->text(), QStringLiteral("2"));
    } else {
        click(control(QStringLiteral("Button3")));
        QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("mp")));
        QVERIFY(edit(QStringLiteral("mp"))->text().isEmpty());
    }

    QTRY_COMPARE(edit(QStringLiteral("mpo"))->text(), levelShown);
    if (levelUsed == 150)
        QCOMPARE(results(), expectedResults(at150));
    else if (levelUsed == 100)
        QCOMPARE(results(), expectedResults(at100));
    else
        QCOMPARE(results(), noResults);
}

void TestUnit1::reset()
{
    const QStringList typed = {QStringLiteral("1"),  QStringLiteral("150"), QStringLiteral("30"),
                               QStringLiteral("40"), QStringLiteral("7"),   QStringLiteral("3000"),
                               QStringLiteral("5"),  QStringLiteral("9"),   QStringLiteral("6000"),
                               QStringLiteral("25")};
    for (qsizetype i = 0; i < inputNames.size(); ++i)
        QVERIFY(typeInto(inputNames[i], typed[i]));
    press(Qt::Key_Insert);
    QVERIFY(results() != noResults);
    // A level with the focus and a value beyond its range: the press applies the leaving rule,
    // then Reset sets 1 anyway.
    QVERIFY(typeInto(QStringLiteral("mpo"), QStringLiteral("150")));

    click(control(QStringLiteral("Button2")));

    QCOMPARE(results(), noResults);
    for (const QString &name : inputNames) {
        const bool level = qobject_cast<TSpinEdit *>(control(name)) != nullptr;
        QCOMPARE(edit(name)->text(), level ? QStringLiteral("1") : QString());
    }
    QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("mp")));
}

void TestUnit1::clearButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");

    const char *pairs[][2] = {{"Button3", "mp"},   {"Button4", "mpo"},  {"Button5", "mr"},
                              {"Button6", "kp"},   {"Button7", "kpo"},  {"Button8", "kr"},
                              {"Button9", "dp"},   {"Button10", "dpo"}, {"Button11", "dr"},
                              {"Button12", "maxt"}};
    for (const auto &pair : pairs)
        QTest::newRow(pair[0]) << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]);
}

void TestUnit1::clearButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, target);

    const QStringList typed = {QStringLiteral("1"),  QStringLiteral("20"), QStringLiteral("30"),
                               QStringLiteral("40"), QStringLiteral("7"),  QStringLiteral("3000"),
                               QStringLiteral("5"),  QStringLiteral("9"),  QStringLiteral("6000"),
                               QStringLiteral("25")};
    for (qsizetype i = 0; i < inputNames.size(); ++i)
        QVERIFY(typeInto(inputNames[i], typed[i]));
    press(Qt::Key_Insert);
    const QStringList shown = results();
    QVERIFY(shown != noResults);
    QMap<QString, QString> expected = inputs();
    const bool level = qobject_cast<TSpinEdit *>(control(target)) != nullptr;
    expected[target] = level ? QStringLiteral("1") : QString();

    click(control(button));

    QCOMPARE(inputs(), expected);
    QCOMPARE(results(), shown);
    QCOMPARE(QApplication::focusWidget(), control(target));
    QCOMPARE(edit(target)->selectedText(), edit(target)->text());
}

void TestUnit1::exit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F4") << QStringLiteral("F4");
    QTest::newRow("menu item") << QStringLiteral("menu");
    QTest::newRow("menu by its access keys") << QStringLiteral("access keys");
    QTest::newRow("title-bar close button") << QStringLiteral("close button");
}

void TestUnit1::exit()
{
    QFETCH(QString, how);
    QVERIFY(typeWorkedExample());
    ModalWatcher watcher([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });

    if (how == QLatin1String("F4")) {
        press(Qt::Key_F4);
    } else if (how == QLatin1String("menu")) {
        chooseFromMenu("File1", "Esci1");
    } else if (how == QLatin1String("access keys")) {
        press(Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), control(QStringLiteral("File1")));
        press(Qt::Key_E);
    } else {
        QCloseEvent close;
        QApplication::sendEvent(m_form->windowHandle(), &close);
    }
    // Closed at once, with no question asked.
    QTRY_VERIFY(!m_form->isVisible());
    QCOMPARE(watcher.seen(), 0);
}

void TestUnit1::aboutShowsTheSameDialog()
{
    QList<QPointer<QWidget>> shown;
    ModalWatcher watcher([&](QWidget *modal) {
        shown << modal;
        QVERIFY(pelmoro::test::waitFor([&] { return QApplication::activeWindow() == modal; }));
        press(Qt::Key_Return);
    });
    press(Qt::Key_F1);
    QCOMPARE(shown.size(), 1);
    QVERIFY(waitActive());
    chooseFromMenu("N1", "About1");
    QTRY_COMPARE(shown.size(), 2);
    QVERIFY(!watcher.timedOut());

    QVERIFY(shown[0] && shown[0]->inherits("TAboutdialog"));
    QCOMPARE(shown[1].data(), shown[0].data());
    // Kept, hidden, owned by the application object rather than by the window.
    QVERIFY(shown[0]->isHidden());
    QVERIFY(!shown[0]->parentWidget());
}

void TestUnit1::shortcutsAreDeadWhileAboutIsOpen()
{
    QVERIFY(typeWorkedExample());
    QSignalSpy calculations(action("Calcola1"), &QAction::triggered);
    QSignalSpy exits(action("Esci1"), &QAction::triggered);
    QSignalSpy abouts(action("About1"), &QAction::triggered);

    bool stillOpen = false;
    QStringList resultsWhileOpen;
    ModalWatcher watcher([&](QWidget *modal) {
        QVERIFY(pelmoro::test::waitFor([&] { return QApplication::activeWindow() == modal; }));
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_F4, Qt::Key_F1})
            press(key);
        QTest::qWait(50);
        stillOpen = QApplication::activeModalWidget() == modal && modal->isVisible();
        resultsWhileOpen = results();
        press(Qt::Key_Return);
    });
    press(Qt::Key_F1);

    QCOMPARE(watcher.seen(), 1);
    QVERIFY(!watcher.timedOut());
    QVERIFY(stillOpen);
    QCOMPARE(resultsWhileOpen, noResults);
    QCOMPARE(calculations.size(), 0);
    QCOMPARE(exits.size(), 0);
    QCOMPARE(abouts.size(), 1);
    QVERIFY(m_form->isVisible());

    // Back in the window, Ins calculates again.
    QVERIFY(waitActive());
    press(Qt::Key_Insert);
    QCOMPARE(results(), workedExampleResults);
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Pelmoro by Tomvar"));
    TestUnit1 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1.moc"
