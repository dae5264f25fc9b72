#include "widgets/image.h"

#include "widgets/accessibleinterfaces.h"
#include "widgets/jpegpicture.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QPainter>

#include <algorithm>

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
    return m_pictures.isEmpty() ? QImage() : m_pictures.first();
}

void TImage::setPicture(const QImage &picture)
{
    setPictures(picture.isNull() ? QList<QImage>() : QList<QImage>{picture});
}

void TImage::setPictureFiles(const QString &resourcePath)
{
    setPicture(loadPicture(resourcePath));
    if (!m_pictures.isEmpty())
        m_largerScalesOf = resourcePath;
}

void TImage::setPictures(const QList<QImage> &pictures)
{
    m_pictures.clear();
    m_largerScalesOf.clear();
    for (const QImage &picture : pictures) {
        if (!picture.isNull())
            m_pictures.append(picture);
    }
    std::stable_sort(m_pictures.begin(), m_pictures.end(), [](const QImage &a, const QImage &b) {
        return a.devicePixelRatio() < b.devicePixelRatio();
    });
    updateGeometry();
    update();
}

QImage TImage::pictureFor(qreal devicePixelRatio) const
{
    // The least dense picture that is at least as dense as the screen, so it is only ever
    // scaled down. The allowance absorbs rounding in a ratio worked out from a transform.
    constexpr qreal allowance = 1.0 / 64;
    // The 1x picture serves up to 1 + allowance; beyond, the larger scales are wanted, and
    // being larger they go after it in the list.
    if (!m_largerScalesOf.isEmpty() && devicePixelRatio - allowance > 1.0) {
        m_pictures.append(loadLargerPictures(m_largerScalesOf, m_pictures.first()));
        m_largerScalesOf.clear();
    }
    for (const QImage &picture : m_pictures) {
        if (picture.devicePixelRatio() >= devicePixelRatio - allowance)
            return picture;
    }
    return m_pictures.isEmpty() ? QImage() : m_pictures.last();
}

QSize TImage::sizeHint() const
{
    return m_pictures.isEmpty() ? QWidget::sizeHint() : picture().deviceIndependentSize().toSize();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_pictures.isEmpty())
        return;
    QPainter painter(this);
    // The device pixels a logical pixel covers where this paints: the screen's ratio, or that of
    // the image a grab or a rendering draws into.
    const qreal ratio = painter.deviceTransform().mapRect(QRectF(0, 0, 1, 1)).height();
    const QImage picture = pictureFor(ratio);
    // Drawn at its logical size. Between two scales the larger one is scaled down, and above the
    // largest that one is scaled up; without filtering the tiny pictures would turn blocky.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), picture);
}

QImage loadPicture(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeJpeg(file.readAll());
}

QList<QImage> loadPictures(const QString &resourcePath)
{
    const QImage picture = loadPicture(resourcePath);
    if (picture.isNull())
        return {};
    QList<QImage> pictures{picture};
    pictures.append(loadLargerPictures(resourcePath, picture));
    return pictures;
}

QList<QImage> loadLargerPictures(const QString &resourcePath, const QImage &picture)
{
    QList<QImage> pictures;
    const qsizetype dot = resourcePath.lastIndexOf(QLatin1Char('.'));
    for (const int scale : {2, 3}) {
        QString path = resourcePath;
        path.insert(dot < 0 ? path.size() : dot, QStringLiteral("-%1x").arg(scale));
        QImage larger = loadPicture(path);
        if (larger.size() != picture.size() * scale)
            continue;
        larger.setDevicePixelRatio(scale);
        pictures.append(larger);
    }
    return pictures;
}
