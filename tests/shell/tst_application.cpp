#include "shell/application.h"
#include "tests/support/errorbox.h"
#include "tests/support/modalwatcher.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// What the error box showed, taken while it was up.
struct BoxSeen
{
    bool isMessageBox = false;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *mouseGrabber = nullptr;
    int width = 0;
    Qt::WindowFlags flags;
    int accessibleRole = -1;
    QString accessibleDescription;
    QString spokenMessage; // the accessible name of the label that shows the message
    qint64 iconPixmapKey = 0;
    qint64 stopIconKey = 0; // of the icon the box's style gives it
    qint64 okIconKey = 0;   // of the icon the OK button's style gives it
};

// What a screen reader reads as the box's message: the name of the label that shows it.
QString spokenMessage(QMessageBox *box)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QAccessibleInterface *node = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
    return node ? node->text(QAccessible::Name) : QStringLiteral("no label");
}

// Looks at the box, then closes it with Enter as a user would.
void takeAndClose(QWidget *modal, BoxSeen &seen)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    seen.isMessageBox = box != nullptr;
    seen.mouseGrabber = QWidget::mouseGrabber();
    if (box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.textFormat = box->textFormat();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.parent = box->parentWidget();
        seen.modality = box->windowModality();
        seen.width = box->width();
        seen.flags = box->windowFlags();
        seen.iconPixmapKey = box->iconPixmap().cacheKey();
        seen.stopIconKey = box->style()->standardIcon(QStyle::SP_MessageBoxCritical).cacheKey();
        if (const QAbstractButton *ok = box->button(QMessageBox::Ok))
            seen.okIconKey = ok->style()->standardIcon(QStyle::SP_DialogOkButton).cacheKey();
        if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(box)) {
            seen.accessibleRole = int(node->role());
            seen.accessibleDescription = node->text(QAccessible::Description);
        }
        seen.spokenMessage = spokenMessage(box);
    }
    QVERIFY(pelmoro::test::waitForExposed(modal));
    QTest::keyClick(modal, Qt::Key_Return);
}

#if defined(__x86_64__) || defined(__i386__)
std::uint16_t x87ControlWord()
{
    std::uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

void setX87ControlWord(std::uint16_t cw)
{
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

// The exception masks, precision and rounding fields of the control word.
constexpr std::uint16_t settingMask = 0x0F3F;
#endif

// A text of n decimal digits, 0123456789 over and over.
std::string digits(std::size_t n)
{
    std::string text(n, '0');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>('0' + i % 10);
    return text;
}

// The conversion error for a text, worded as the calculation words it.
std::exception_ptr conversionError(const std::string &text)
{
    return std::make_exception_ptr(
        pelmoro::EConvertError("'" + text + "' is not a valid integer value"));
}

QString middleShortened(const QString &whole, qsizetype headEnd, qsizetype tailStart)
{
    return whole.first(headEnd) + QChar(0x2026) + whole.sliced(tailStart);
}

class Receiver : public QObject
{
    Q_OBJECT
public:
    void fail(const QString &message) { throw pelmoro::EConvertError(message.toStdString()); }
    void record(int value) { received = value; }

    int received = 0;

signals:
    void text(const QString &message);
    void number(int value, bool extra);
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void firstFormIsTheMainForm();
    void windowIcon();

    void fullStopRule_data();
    void fullStopRule();
    void errorKinds_data();
    void errorKinds();
    void captionWidthFromTheTitleBarFont();
    void iconsMadeOnce();
    void longAndUnusualMessages_data();
    void longAndUnusualMessages();
    void abortIsDroppedSilently();
    void qtTextsAreItalian();
    void boxIsOverTheActiveWindow();
    void mouseCaptureIsReleased();
    // Only where there is an x87 control word to read.
#if defined(__x86_64__) || defined(__i386__)
    void floatingPointState_data();
    void floatingPointState();
#endif
    void guardedConnection();
    void insertGoesPastTheScreenReader_data();
    void insertGoesPastTheScreenReader();

    void runEndsWhenTheMainFormCloses_data();
    void runEndsWhenTheMainFormCloses();
    void runReturnsTheLoopStatus();

private:
    BoxSeen showError(std::exception_ptr error, int *boxes = nullptr);

    QMainWindow *m_mainForm = nullptr;
    QMainWindow *m_otherForm = nullptr;
};

BoxSeen TestApplication::showError(std::exception_ptr error, int *boxes)
{
    BoxSeen seen;
    ModalWatcher watcher([&](QWidget *modal) { takeAndClose(modal, seen); });
    Application->HandleException(error);
    if (boxes)
        *boxes = watcher.seen();
    else
        [&] { QCOMPARE(watcher.seen(), 1); }();
    [&] { QVERIFY(!watcher.timedOut()); }();
    return seen;
}

void TestApplication::firstFormIsTheMainForm()
{
    QVERIFY(Application);
    QVERIFY(!Application->MainForm());
    Application->CreateForm(m_mainForm);
    QVERIFY(m_mainForm);
    QCOMPARE(Application->MainForm(), m_mainForm);
    Application->CreateForm(m_otherForm);
    QVERIFY(m_otherForm && m_otherForm != m_mainForm);
    QCOMPARE(Application->MainForm(), m_mainForm);
    // Built as top-level windows, not shown yet.
    QVERIFY(m_mainForm->isWindow() && !m_mainForm->parentWidget() && m_mainForm->isHidden());
    QVERIFY(m_otherForm->isWindow() && !m_otherForm->parentWidget() && m_otherForm->isHidden());
    QVERIFY(m_mainForm->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!m_otherForm->testAttribute(Qt::WA_QuitOnClose));
}

// Every size a desktop asks for, from a 16 px menu to a 512 px software centre, each its own
// drawing: a size the icon lacks would be scaled from another and blur. The 32 px one is the
// 16-colour icon.
void TestApplication::windowIcon()
{
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected = {{16, 16},   {22, 22},   {24, 24},  {32, 32},
                                   {48, 48},   {64, 64},   {96, 96},  {128, 128},
                                   {192, 192}, {256, 256}, {512, 512}};
    QCOMPARE(sizes, expected);
    for (const QSize size : expected) {
        const QImage drawn = icon.pixmap(size, 1.0).toImage();
        QCOMPARE(drawn.size(), size);
        // Clear in the corner, solid in the planet's middle, at every size.
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(drawn.pixel(size.width() / 2, size.height() * 3 / 8)), 255);
    }
    QCOMPARE(
        icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
        QImage(QStringLiteral(":/pictures/pelmoro.png")).convertToFormat(QImage::Format_ARGB32));
}

void TestApplication::fullStopRule_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << QByteArray("Floating point overflow")
                            << QStringLiteral("Floating point overflow.");
    QTest::newRow("conversion message") << QByteArray("'abc' is not a valid integer value")
                                        << QStringLiteral("'abc' is not a valid integer value.");
    QTest::newRow("full stop") << QByteArray("Done.") << QStringLiteral("Done.");
    QTest::newRow("exclamation mark") << QByteArray("Stop!") << QStringLiteral("Stop!");
    QTest::newRow("closing parenthesis") << QByteArray("(x)") << QStringLiteral("(x)");
    QTest::newRow("apostrophe") << QByteArray("'x'") << QStringLiteral("'x'");
    QTest::newRow("comma") << QByteArray("a,") << QStringLiteral("a,");
    QTest::newRow("hyphen") << QByteArray("a-") << QStringLiteral("a-");
    QTest::newRow("space") << QByteArray("a ") << QStringLiteral("a ");
    QTest::newRow("slash") << QByteArray("a/") << QStringLiteral("a/.");
    QTest::newRow("digit") << QByteArray("a0") << QStringLiteral("a0.");
    QTest::newRow("question mark") << QByteArray("Why?") << QStringLiteral("Why?.");
    QTest::newRow("colon") << QByteArray("Note:") << QStringLiteral("Note:.");
    QTest::newRow("accented letter")
        << QByteArray("'perch\xc3\xa8' is not a valid integer value")
        << QStringLiteral("'perch\u00e8' is not a valid integer value.");
    QTest::newRow("accented last letter")
        << QByteArray("citt\xc3\xa0") << QStringLiteral("citt\u00e0.");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("forty characters without a space stay as they are")
        << QByteArray(39, 'x') << QString(39, u'x') + u'.';
    QTest::newRow("markup stays text")
        << QByteArray("'<b>1</b>' is not a valid integer value")
        << QStringLiteral("'<b>1</b>' is not a valid integer value.");
}

void TestApplication::fullStopRule()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);

    const BoxSeen seen =
        showError(std::make_exception_ptr(pelmoro::EConvertError(message.toStdString())));
    QVERIFY(seen.isMessageBox);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.textFormat, Qt::PlainText);
    QCOMPARE(seen.title, QStringLiteral("Pelmoro by Tomvar"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.buttonCount, 1);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
}

void TestApplication::errorKinds_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("shown");

    QTest::newRow("conversion") << std::make_exception_ptr(
                                       pelmoro::EConvertError("'x' is not a valid integer value"))
                                << QStringLiteral("'x' is not a valid integer value.");
    QTest::newRow("overflow") << std::make_exception_ptr(
                                     pelmoro::EOverflow("Floating point overflow"))
                              << QStringLiteral("Floating point overflow.");
    QTest::newRow("standard library")
        << std::make_exception_ptr(std::bad_alloc()) << QStringLiteral("std::bad_alloc.");
    QTest::newRow("not an exception class")
        << std::make_exception_ptr(42) << QStringLiteral("Unknown error.");
}

void TestApplication::errorKinds()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, shown);

    const BoxSeen seen = showError(error);
    QVERIFY(seen.isMessageBox);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.title, QStringLiteral("Pelmoro by Tomvar"));
    // Screen readers get it as an alert and can read the message.
    QCOMPARE(seen.accessibleRole, int(QAccessible::AlertMessage));
    // Read once, from its label: a description repeating it would be read a second time.
    QCOMPARE(seen.accessibleDescription, QString());
    QCOMPARE(seen.spokenMessage, shown);
    // A close box at most: closing acts as OK.
    QVERIFY(!(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Wide enough for its caption in a bold title font with the title bar's buttons beside it,
    // even for the shortest message.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    QVERIFY2(seen.width >= QFontMetrics(titleFont).horizontalAdvance(seen.title) + 100,
             qPrintable(QString::number(seen.width)));
}

// Where the platform theme names the title bar's font, the box is as wide as the caption in that
// font with the title bar's buttons beside it, however large the font.
void TestApplication::captionWidthFromTheTitleBarFont()
{
    QFont titleBarFont = QApplication::font();
    titleBarFont.setPixelSize(60);
    QApplication::setFont(titleBarFont, "QTitleBar");
    const BoxSeen seen = showError(conversionError("x"));
    // The same font as every other class again: no title-bar font of the theme's.
    QApplication::setFont(QApplication::font(), "QTitleBar");
    const int caption = QFontMetrics(titleBarFont).horizontalAdvance(seen.title);
    QVERIFY2(
        seen.width >= caption + 100,
        qPrintable(
            QStringLiteral("%1 px wide, the caption alone takes %2").arg(seen.width).arg(caption)));
}

// The stop icon and the OK button's icon are made once for all boxes, so their pixmaps are drawn
// once, and the process-wide pixmap cache that keeps them is left alone: what others put there
// stays.
void TestApplication::iconsMadeOnce()
{
    QPixmap mine(8, 8);
    mine.fill(Qt::green);
    const QPixmapCache::Key key = QPixmapCache::insert(mine);
    const BoxSeen first = showError(conversionError("a"));
    const BoxSeen second = showError(conversionError("b"));
    QVERIFY(first.iconPixmapKey != 0);
    QCOMPARE(second.iconPixmapKey, first.iconPixmapKey);
    QCOMPARE(second.stopIconKey, first.stopIconKey);
    QCOMPARE(second.okIconKey, first.okIconKey);
    QPixmap found;
    QVERIFY(QPixmapCache::find(key, &found));
    QPixmapCache::remove(key);
}

// Qt's own texts are Italian whatever the locale; without the translation the program still
// starts, with Qt's English.
void TestApplication::qtTextsAreItalian()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("abc"));
    edit.show();
    QVERIFY(pelmoro::test::waitForExposed(&edit));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action->text().section(u'\t', 0, 0).remove(u'&');
    QCOMPARE(items.first(), QStringLiteral("Annulla"));
    QVERIFY2(items.contains(QStringLiteral("Incolla")), qPrintable(items.join(u',')));

    QVERIFY(!Application->InstallQtTranslation(QStringLiteral("/nonexistent")));
    // Nothing changed by the failed load.
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste").remove(u'&'),
             QStringLiteral("Incolla"));
    QVERIFY(Application->InstallQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

void TestApplication::longAndUnusualMessages_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("shown"); // as it reads, break opportunities left out

    // 31 characters of the conversion message around the text, 32 with the full stop.
    const std::string fits = digits(300 - 32);
    QTest::newRow("300 characters are shown whole")
        << conversionError(fits)
        << QStringLiteral("'%1' is not a valid integer value.").arg(QString::fromStdString(fits));
    const QString over = QStringLiteral("'%1' is not a valid integer value.")
                             .arg(QString::fromStdString(digits(269)));
    QTest::newRow("301 characters are shortened in the middle")
        << conversionError(digits(269)) << middleShortened(over, 200, over.size() - 60);
    const QString mebibyte = QStringLiteral("'%1' is not a valid integer value.")
                                 .arg(QString::fromStdString(digits(1 << 20)));
    QTest::newRow("a mebibyte of digits")
        << conversionError(digits(1 << 20)) << middleShortened(mebibyte, 200, mebibyte.size() - 60);
    QTest::newRow("a hundred digits wrap instead of running off the box")
        << conversionError(digits(100))
        << QStringLiteral("'%1' is not a valid integer value.")
               .arg(QString::fromStdString(digits(100)));
    QTest::newRow("spaces only") << conversionError("   ")
                                 << QStringLiteral("'   ' is not a valid integer value.");

    // The full-stop rule looks at the whole message's last character, not the shortened one's.
    const QString colon = QString(400, u'a') + QStringLiteral(":.");
    QTest::newRow("a long message ending in a colon gets its full stop")
        << std::make_exception_ptr(pelmoro::Exception(std::string(400, 'a') + ":"))
        << middleShortened(colon, 200, colon.size() - 60);
    const QString stop = QString(400, u'b') + u'.';
    QTest::newRow("a long message ending in a full stop gets no second one")
        << std::make_exception_ptr(pelmoro::Exception(std::string(400, 'b') + "."))
        << middleShortened(stop, 200, stop.size() - 60);

    // The program's own messages are taken byte for byte; others only have what().
    const char nul[] = "'12\0' is not a valid integer value";
    QTest::newRow("a NUL byte in the program's own message is kept")
        << std::make_exception_ptr(pelmoro::EConvertError(std::string(nul, sizeof nul - 1)))
        << QStringLiteral("'12") + QChar(0) + QStringLiteral("' is not a valid integer value.");
    QTest::newRow("a standard exception's message ends at a NUL")
        << std::make_exception_ptr(std::runtime_error(std::string("ab\0cd", 5)))
        << QStringLiteral("ab.");
}

// However long or odd the message, the box comes up small enough for the screen, shows every
// line of its text, and keeps the start and the end of the message.
void TestApplication::longAndUnusualMessages()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, shown);

    QString text;
    QString spoken;
    QString layoutProblem = QStringLiteral("no box");
    ModalWatcher watcher([&](QWidget *modal) {
        QVERIFY(pelmoro::test::waitForExposed(modal));
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            spoken = spokenMessage(box);
            layoutProblem = errorBoxLayoutProblem(box);
        }
        QTest::keyClick(modal, Qt::Key_Return);
    });
    Application->HandleException(error);
    QCOMPARE(watcher.seen(), 1);
    QVERIFY(!watcher.timedOut());

    QCOMPARE(readableText(text), shown);
    // A screen reader reads it without the break opportunities.
    QCOMPARE(spoken, shown);
    QVERIFY2(text.size() <= 400, qPrintable(QString::number(text.size())));
    QVERIFY2(layoutProblem.isEmpty(), qPrintable(layoutProblem));
}

void TestApplication::abortIsDroppedSilently()
{
    int boxes = -1;
    showError(std::make_exception_ptr(EAbort()), &boxes);
    QCOMPARE(boxes, 0);
    QVERIFY(!QApplication::activeModalWidget());
    // The same message in an ordinary error is shown: only the abort signal is dropped.
    showError(std::make_exception_ptr(pelmoro::Exception(EAbort().what())), &boxes);
    QCOMPARE(boxes, 1);
}

void TestApplication::boxIsOverTheActiveWindow()
{
    QWidget first;
    first.setGeometry(10, 10, 200, 100);
    QWidget second;
    second.setGeometry(300, 200, 200, 100);
    first.show();
    second.show();
    QVERIFY(pelmoro::test::waitForExposed(&first));
    second.activateWindow();
    QVERIFY(pelmoro::test::waitForActive(&second));

    const BoxSeen seen = showError(std::make_exception_ptr(pelmoro::Exception("x")));
    QCOMPARE(seen.parent, &second);
    // Once it is closed, the window the user was in is active again.
    QVERIFY(pelmoro::test::waitForActive(&second));
    QCOMPARE(QApplication::activeWindow(), &second);
}

void TestApplication::mouseCaptureIsReleased()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(pelmoro::test::waitForActive(&window));
    window.grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), &window);

    const BoxSeen seen = showError(std::make_exception_ptr(pelmoro::Exception("x")));
    QVERIFY(seen.isMessageBox);
    QCOMPARE(seen.mouseGrabber, nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
void TestApplication::floatingPointState_data()
{
    QTest::addColumn<std::exception_ptr>("error");

    QTest::newRow("overflow") << std::make_exception_ptr(
        pelmoro::EOverflow("Floating point overflow"));
    QTest::newRow("conversion") << std::make_exception_ptr(
        pelmoro::EConvertError("'x' is not a valid integer value"));
}

// The calculation owns the floating-point state: it sets what it needs and gives the caller's
// back (the core's tests check that). Showing its errors touches none of it.
void TestApplication::floatingPointState()
{
    QFETCH(std::exception_ptr, error);

    const std::uint16_t saved = x87ControlWord();
    // A disturbed unit: 53-bit significand, rounding towards zero, an overflow pending.
    const auto disturbed =
        static_cast<std::uint16_t>((saved & ~settingMask) | 0x003F | 0x0200 | 0x0C00);
    setX87ControlWord(disturbed);
    std::feraiseexcept(FE_OVERFLOW);

    std::uint16_t whileShown = 0;
    ModalWatcher watcher([&](QWidget *modal) {
        whileShown = x87ControlWord();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    Application->HandleException(error);
    const std::uint16_t after = x87ControlWord();
    const bool overflowPending = std::fetestexcept(FE_OVERFLOW) != 0;
    setX87ControlWord(saved);
    std::feclearexcept(FE_ALL_EXCEPT);

    QCOMPARE(watcher.seen(), 1);
    QCOMPARE(whileShown & settingMask, disturbed & settingMask);
    QCOMPARE(after & settingMask, disturbed & settingMask);
    QVERIFY(overflowPending);
}
#endif

void TestApplication::guardedConnection()
{
    Receiver receiver;
    QObject::connect(&receiver, &Receiver::text, &receiver, guarded(&receiver, &Receiver::fail));
    QObject::connect(&receiver, &Receiver::number, &receiver,
                     guarded(&receiver, &Receiver::record));

    BoxSeen seen;
    ModalWatcher watcher([&](QWidget *modal) { takeAndClose(modal, seen); });
    // The error leaves the handler, is caught at the connection and shown; the emission then
    // returns normally and the next one is delivered as usual.
    emit receiver.text(QStringLiteral("'q' is not a valid integer value"));
    QCOMPARE(watcher.seen(), 1);
    QCOMPARE(seen.text, QStringLiteral("'q' is not a valid integer value."));
    emit receiver.number(7, true);
    QCOMPARE(receiver.received, 7);
    QCOMPARE(watcher.seen(), 1);
}

void TestApplication::runEndsWhenTheMainFormCloses_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("title-bar close button") << true;
    QTest::newRow("close() as the Exit command") << false;
}

void TestApplication::runEndsWhenTheMainFormCloses()
{
    QFETCH(bool, byTitleBar);
    QVERIFY(m_mainForm && m_otherForm);
    m_mainForm->resize(300, 200);
    m_otherForm->resize(200, 100);

    enum Stage
    {
        WaitingForMain,
        OtherShown,
        OtherClosed,
        MainClosed
    } stage = WaitingForMain;
    bool timedOut = false;
    QDeadlineTimer deadline(std::chrono::seconds(20));
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (deadline.hasExpired()) {
            timedOut = true;
            QCoreApplication::exit(1);
            return;
        }
        switch (stage) {
        case WaitingForMain:
            if (m_mainForm->isVisible() && m_mainForm->isActiveWindow()) {
                m_otherForm->show();
                stage = OtherShown;
            }
            break;
        case OtherShown:
            if (pelmoro::test::waitForExposed(m_otherForm)) {
                // Closing another window does not end the program.
                m_otherForm->close();
                stage = OtherClosed;
            }
            break;
        case OtherClosed:
            m_otherForm->show();
            if (byTitleBar) {
                // What the platform sends when the title bar's close button is pressed.
                QCloseEvent close;
                QApplication::sendEvent(m_mainForm->windowHandle(), &close);
            } else {
                m_mainForm->close();
            }
            stage = MainClosed;
            break;
        case MainClosed:
            break;
        }
    });
    poll.start();
    const int status = Application->Run();
    poll.stop();
    QCOMPARE(status, 0);

    QVERIFY(!timedOut);
    QCOMPARE(stage, MainClosed);
    QVERIFY(!m_mainForm->isVisible());
    m_otherForm->hide();
}

void TestApplication::runReturnsTheLoopStatus()
{
    // Whatever ends the loop decides the process's exit status, not Run itself.
    QTimer::singleShot(0, m_mainForm, [] { QApplication::exit(3); });
    QCOMPARE(Application->Run(), 3);
    m_mainForm->hide();
}

// What Qt's accessibility bridge does with the key presses while a screen reader listens: it takes
// every spontaneous one and, once the screen reader has answered, delivers again those it did not
// keep. It starts listening after the application is up, so its filter runs first.
class ScreenReaderStandIn : public QObject
{
public:
    explicit ScreenReaderStandIn(bool keepsInsert) : m_keepsInsert(keepsInsert)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(m_keepsInsert && key->key() == Qt::Key_Insert))
            QCoreApplication::postEvent(watched, key->clone());
        return true;
    }

private:
    bool m_keepsInsert;
};

void TestApplication::insertGoesPastTheScreenReader_data()
{
    QTest::addColumn<int>("screenReader"); // 0 none, 1 lets Insert go, 2 keeps it
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QString>("pasted");

    const int none = Qt::NoModifier;
    QTest::newRow("no screen reader: Ins runs the command") << 0 << none << 1 << QString();
    QTest::newRow("a screen reader lets Ins go: it runs the command")
        << 1 << none << 1 << QString();
    QTest::newRow("a screen reader keeps Insert as its modifier") << 2 << none << 0 << QString();
    QTest::newRow("Shift+Ins still pastes")
        << 0 << int(Qt::ShiftModifier) << 0 << QStringLiteral("copied");
    QTest::newRow("Shift+Ins pastes past a screen reader")
        << 1 << int(Qt::ShiftModifier) << 0 << QStringLiteral("copied");
}

// Ins is the shortcut of a window's command, and a screen reader's own modifier key: the screen
// reader sees each press before the shortcut may take it.
void TestApplication::insertGoesPastTheScreenReader()
{
    QFETCH(int, screenReader);
    QFETCH(int, modifiers);
    QFETCH(int, commands);
    QFETCH(QString, pasted);

    QMainWindow window;
    auto *edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    auto *calculate = new QAction(QStringLiteral("Calcola"), &window);
    calculate->setShortcut(QKeySequence(Qt::Key_Insert));
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(calculate);
    int triggered = 0;
    connect(calculate, &QAction::triggered, &window, [&] { ++triggered; });
    window.show();
    QVERIFY(pelmoro::test::waitForActive(&window));
    edit->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("copied"));

    std::unique_ptr<ScreenReaderStandIn> reader;
    if (screenReader != 0)
        reader = std::make_unique<ScreenReaderStandIn>(screenReader == 2);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    reader.reset();

    QCOMPARE(triggered, commands);
    QCOMPARE(edit->text(), pasted);
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Pelmoro by Tomvar"));
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
