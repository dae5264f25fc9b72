#include "widgets/image.h"

#include "widgets/accessibleinterfaces.h"
#include "widgets/jpegpicture.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QPainter>

namespace {

// A picture reaches screen readers as an image, described by the control's accessible
// description.
class AccessibleImage : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit AccessibleImage(TImage *image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return widget()->accessibleDescription(); }
    QSize imageSize() const override
    {
        const QImage picture = static_cast<const TImage *>(widget())->picture();
        return picture.isNull() ? QSize() : picture.deviceIndependentSize().toSize();
    }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

} // namespace

QAccessibleInterface *accessibleImage(QObject *object)
{
    if (auto *image = qobject_cast<TImage *>(object))
        return new AccessibleImage(image);
    return nullptr;
}

TImage::TImage(QWidget *parent) : QWidget(parent) {}

QImage TImage::picture() const
{
    return m_picture;
}

void TImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

QSize TImage::sizeHint() const
{
    return m_picture.isNull() ? QWidget::sizeHint() : m_picture.deviceIndependentSize().toSize();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Above a device pixel ratio of 1 the picture is scaled up to its logical size; without
    // filtering the tiny pictures would turn blocky.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), m_picture);
}

QImage loadPicture(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeJpeg(file.readAll());
}
