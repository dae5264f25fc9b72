#include "widgets/styles.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// A style of its own that looks like the application's: a proxy takes over the style it is
// given, and the application's belongs to the application. Where the application's style
// cannot be made again by its name, QProxyStyle picks the desktop's.
class ApplicationLikeStyle : public QProxyStyle
{
public:
    explicit ApplicationLikeStyle(QStyle *applicationStyle)
        : QProxyStyle(QStyleFactory::create(applicationStyle->name())), m_madeFor(applicationStyle)
    {
    }

    bool isFor(const QStyle *applicationStyle) const
    {
        return m_madeFor && m_madeFor == applicationStyle;
    }

private:
    // The application's style this one copies; null once the application has dropped it.
    QPointer<QStyle> m_madeFor;
};

class EditBoxStyle : public ApplicationLikeStyle
{
public:
    using ApplicationLikeStyle::ApplicationLikeStyle;

    // Some styles pad the text with text margins of their own (Adwaita gives 8 px on the left and
    // on the right); the box keeps the margins it set itself, such as a level control's room for
    // its arrows.
    void polish(QWidget *widget) override
    {
        auto *edit = qobject_cast<QLineEdit *>(widget);
        const QMargins own = edit ? edit->textMargins() : QMargins();
        QProxyStyle::polish(widget);
        if (edit)
            edit->setTextMargins(own);
    }
    using QProxyStyle::polish;

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const QRect styled = QProxyStyle::subElementRect(element, option, widget);
        if (element != SE_LineEditContents || !option)
            return styled;
        // The style's room, widened where its frame and padding take more than the inset.
        const QRect least = option->rect.adjusted(kEditFrameInset, kEditFrameInset,
                                                  -kEditFrameInset, -kEditFrameInset);
        return styled.united(least).intersected(option->rect);
    }
};

class MenuStyle : public ApplicationLikeStyle
{
public:
    using ApplicationLikeStyle::ApplicationLikeStyle;

    // The menu makes an item as wide as this size and the widest shortcut's name together, and
    // the style draws the name at the item's right end: the em goes in between.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type == CT_MenuItem && item && item->text.contains(QLatin1Char('\t')))
            size.rwidth() += item->fontMetrics.horizontalAdvance(QLatin1Char('M'));
        return size;
    }
};

template <class Style> QStyle *shared()
{
    static QPointer<Style> style;
    QStyle *applicationStyle = QApplication::style();
    if (!style || !style->isFor(applicationStyle)) {
        style = new Style(applicationStyle);
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QStyle *editBoxStyle()
{
    return shared<EditBoxStyle>();
}

QStyle *menuStyle()
{
    return shared<MenuStyle>();
}
