#include "forms/about.h"

#include "desktop/windowpolicy.h"
#include "identity/version.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QShowEvent>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// A plain dialog frame: a title and nothing else, no system menu and no close box; OK is the only
// way out. Nor can it be minimised, maximised or made full screen, though some window managers
// offer these whatever the hints say. Centred on the work area of its screen at every showing,
// frame included, the first one too; QDialog would centre it over the owner instead.
constexpr WindowPolicy kAboutPolicy{
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
    .refused = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen,
    .titleOnly = true,
    .centred = true,
    .cascaded = false,
};

// Where the memo sends the reader: the game's site and the author's mailbox, defined once with
// the rest of the program's identity.
constexpr char gameWebAddress[] = PELMORO_WEB_ADDRESS;
constexpr char authorEmail[] = PELMORO_EMAIL_ADDRESS;

// The box is drawn for a 96 dpi screen, so sizes are pixels, not points.
constexpr int clientWidth = 233;
constexpr int clientHeight = 338;

// Families in order of preference: the classic face first, then look-alikes that Linux desktops
// actually ship, so the texts keep roughly the widths they were laid out for.
QFont pixelFont(const QString &family, int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Draws a focus frame inside a push button that has the focus. Styles such as Fusion show the
// focus of a button only as the outline they also give the default button, and OK is the
// default button, so with the focus in the memo the box would look just as with it on OK. The
// memo, which styles show focused only by its caret, gets a frame along its edge.
class FocusFrameStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (!(option->state & State_HasFocus))
            return;
        if (element == CE_ShapedFrame) {
            drawMemoFocus(option, painter);
            return;
        }
        if (element != CE_PushButton)
            return;
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        focus.state |= State_KeyboardFocusChange;
        focus.rect = option->rect.adjusted(4, 4, -4, -4);
        focus.backgroundColor = option->palette.button().color();
        QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }

private:
    // Two pixels wide over the style's own frame, in the highlight colour where it stands out at
    // 3:1 from both the dialog and the memo's page, or else in the text colour.
    static void drawMemoFocus(const QStyleOption *option, QPainter *painter)
    {
        const QPalette &palette = option->palette;
        QColor colour = palette.color(QPalette::Highlight);
        if (contrast(colour, palette.color(QPalette::Button)) < 3 ||
            contrast(colour, palette.color(QPalette::Base)) < 3)
            colour = palette.color(QPalette::Text);
        painter->save();
        painter->setPen(QPen(colour, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

TAboutdialog::TAboutdialog(QWidget *parent) : QDialog(parent)
{
    applyWindowPolicy(this, kAboutPolicy);
    setupUi(this);
    setFixedSize(clientWidth, clientHeight);

    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    const QString arial = QStringLiteral("Arial");
    Label1->setFont(pixelFont(arial, 16, true));
    Label2->setFont(pixelFont(arial, 13));
    Label3->setFont(pixelFont(arial, 11));
    // The version comes from the version record, never typed in here.
    Label3->setText(Label3->text().arg(QStringLiteral(PELMORO_SHOWN_VERSION)));
    // Each label hugs its text at its designed top-left corner.
    for (QLabel *label : {Label1, Label2, Label3})
        label->adjustSize();
    // A screen reader announces the box with its description: who and what it is about.
    setAccessibleDescription(
        QStringList{Label1->text(), Label2->text(), Label3->text()}.join(QStringLiteral(", ")));

    Image1->setPictureFiles(QStringLiteral(":/pictures/about.jpg"));
    // The memo's lines are the dialog definition's, trailing spaces included; the two addresses
    // come from the program's identity.
    Memo1->setPlainText(Memo1->toPlainText().arg(QString::fromLatin1(gameWebAddress),
                                                 QString::fromLatin1(authorEmail)));

    auto *focusStyle = new FocusFrameStyle;
    focusStyle->setParent(this);
    OKBtn->setStyle(focusStyle);
    Memo1->setStyle(focusStyle);

    connect(OKBtn, &QPushButton::clicked, this, &TAboutdialog::OKBtnClick);
}

void TAboutdialog::OKBtnClick()
{
    m_closingByOk = true;
    close();
    m_closingByOk = false;
}

void TAboutdialog::closeEvent(QCloseEvent *event)
{
    // OK is the only way out: a close box or Alt+F4 that a window manager offers anyway wins
    // nothing.
    if (!m_closingByOk) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TAboutdialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The focus is shown from the start, as after a Tab: the box opens with it on OK, and a
    // keyboard user must see that Enter and Space press it.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void TAboutdialog::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel button, so Esc leaves the box open.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    // The memo keeps Enter for itself: being read-only it does nothing with it, but the key must
    // not fall through to the default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && Memo1->hasFocus()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
