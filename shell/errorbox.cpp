#include "shell/errorbox.h"

#include "desktop/windowpolicy.h"
#include "rules/errormessage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSpacerItem>
#include <QTextBoundaryFinder>

#include <map>

namespace {

// The label wraps only at spaces, so a longer run without one would run off the box's edge and
// be cut. Such a run gets an invisible break opportunity every few characters.
constexpr qsizetype kLongestUnbrokenRun = 40;
constexpr qsizetype kBreakEvery = 8;
constexpr QChar kZeroWidthSpace(0x200B);

QString withBreakOpportunities(const QString &text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / kBreakEvery);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            shown += text[i++];
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - i <= kLongestUnbrokenRun) {
            shown += QStringView(text).sliced(i, end - i);
            i = end;
            continue;
        }
        qsizetype sinceBreak = 0;
        for (; i < end; ++i) {
            graphemes.setPosition(i);
            if (sinceBreak >= kBreakEvery && graphemes.isAtBoundary()) {
                shown += kZeroWidthSpace;
                sinceBreak = 0;
            }
            shown += text[i];
            ++sinceBreak;
        }
    }
    return shown;
}

// The message as the error box shows it (rules/errormessage.h), made wrappable. The user's full
// text is still in the box it was typed into.
QString errorBoxText(const std::string &message)
{
    return withBreakOpportunities(QString::fromStdString(pelmoro::errorBoxMessage(message)));
}

// Room that a window manager takes from a title bar besides the caption: the window icon and up
// to three buttons with their spacing, in pixels.
constexpr int kTitleBarFurniture = 140;

// At least as wide as its caption needs in the title bar, so the window manager need not elide
// "Pelmoro by Tomvar" over a short message. Where the platform theme names the title bar's font
// (the window manager's font on KDE, the caption font on Windows), Qt keeps it for the class
// "QTitleBar" and the caption is measured in it. Elsewhere the window manager's font is unknown:
// Qt's title font, made bold as most themes draw it, with a quarter more for a larger face.
int captionWidth(const QString &caption)
{
    const QFont titleBarFont = QApplication::font("QTitleBar");
    if (titleBarFont != QApplication::font())
        return QFontMetrics(titleBarFont).horizontalAdvance(caption) + kTitleBarFurniture;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) * 5 / 4 + kTitleBarFurniture;
}

// A close box may stay (closing acts as OK, the only button); no minimise or maximise, and where a
// window manager offers a minimise anyway the box comes straight back. Its place is over the
// window it belongs to, as Qt puts it.
constexpr WindowPolicy kErrorBoxPolicy{
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint,
    .refused = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen,
    .titleOnly = false,
    .centred = false,
    .cascaded = false,
};

} // namespace

// The application's style, with each standard icon made once for every error box: a message box
// asks its style for a new stop icon, and its OK button for a new OK icon, at every box, and each
// new icon draws its pixmaps anew into the process-wide pixmap cache, under keys of that icon's
// own. So each box would leave its pixmaps behind, up to the cache's 10 MB limit. With one icon
// of each kind, the first box draws the pixmaps and every later one finds them.
class ErrorBoxStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        auto [found, isNew] = m_icons.try_emplace(which);
        if (isNew)
            found->second = QProxyStyle::standardIcon(which, option, widget);
        return found->second;
    }

private:
    mutable std::map<StandardPixmap, QIcon> m_icons;
};

namespace {

// A screen reader reads the alert's message (widgets/accessibility.cpp) from the label that shows
// it, without the invisible break opportunities that only serve the wrapping.
void makeMessageReadable(QMessageBox &box)
{
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QString message = box.text();
        message.remove(kZeroWidthSpace);
        label->setAccessibleName(message);
    }
}

} // namespace

ErrorBoxes::ErrorBoxes() = default;
ErrorBoxes::~ErrorBoxes() = default;

std::unique_ptr<QMessageBox> ErrorBoxes::make(const std::string &message, const QString &caption,
                                              QWidget *owner)
{
    const QString text = errorBoxText(message);
    // The style goes on the box and on its button row before either asks for an icon.
    auto box = std::make_unique<QMessageBox>(owner);
    if (!m_style)
        m_style = std::make_unique<ErrorBoxStyle>();
    box->setStyle(m_style.get());
    if (auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox")))
        buttons->setStyle(m_style.get());
    box->setIcon(QMessageBox::Critical);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowTitle(caption);
    // The message quotes what the user typed: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    makeMessageReadable(*box);
    applyWindowPolicy(box.get(), kErrorBoxPolicy);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth(caption), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void ErrorBoxes::show(const std::string &message, const QString &caption, QWidget *owner,
                      const QPointer<QWidget> &active)
{
    const std::unique_ptr<QMessageBox> box = make(message, caption, owner);
    // While it is up the other windows take no input.
    box->exec();
    // Not every platform gives the activation back when a window closes (X11 without a window
    // manager, the offscreen platform): the user goes on where the error arose.
    if (active && active->isVisible())
        active->activateWindow();
}
