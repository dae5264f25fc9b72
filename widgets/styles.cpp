#include "widgets/styles.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// A style of its own that looks like the application's: a proxy takes over the style it is
// given, and the application's belongs to the application, so the proxy draws on a copy made by
// the same name. Where the application's style cannot be made again by its name, QProxyStyle
// picks the desktop's. One object serves every widget that uses it, for as long as the program
// runs: when the application's style changes, the copy underneath is replaced and every widget
// drawn by this style is polished by the new one, boxes made before the change included.
class ApplicationLikeStyle : public QProxyStyle
{
public:
    ApplicationLikeStyle() : QProxyStyle(copyOf(QApplication::style()))
    {
        setParent(qApp);
        watch(QApplication::style());
    }

    // Takes the application's style as it is now, if it changed since this style last looked.
    void follow()
    {
        QStyle *current = QApplication::style();
        if (current == m_madeFor)
            return;
        watch(current);
        QList<QWidget *> drawn;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->style() == this)
                drawn.append(widget);
        }
        // Unpolished by the copy that polished them, before it goes.
        for (QWidget *widget : drawn)
            unpolish(widget);
        setBaseStyle(copyOf(current)); // deletes the old copy
        for (QWidget *widget : drawn) {
            polish(widget);
            // The widget lays itself out and draws itself again (its size hint may have changed).
            QEvent change(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &change);
        }
    }

private:
    static QStyle *copyOf(const QStyle *applicationStyle)
    {
        return QStyleFactory::create(applicationStyle->name());
    }

    // QApplication::setStyle deletes the style it replaces, once the new one is in place and has
    // polished the widgets it draws; that is when this one follows. A style the application does
    // not own is not deleted, and is noticed at the next use of this one instead.
    void watch(QStyle *applicationStyle)
    {
        QObject::disconnect(m_watch);
        m_madeFor = applicationStyle;
        m_watch = connect(applicationStyle, &QObject::destroyed, this, [this] {
            m_madeFor = nullptr;
            // The application deletes its style on its way out too; nothing follows then.
            if (!QCoreApplication::closingDown())
                follow();
        });
    }

    // The application's style this one copies; null once the application has dropped it.
    QPointer<QStyle> m_madeFor;
    QMetaObject::Connection m_watch;
};

class EditBoxStyle : public ApplicationLikeStyle
{
public:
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

// The one style of its kind, owned by the application; made again only for a new application.
template <class Style> QStyle *shared()
{
    static QPointer<Style> style;
    if (!style)
        style = new Style;
    style->follow();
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
