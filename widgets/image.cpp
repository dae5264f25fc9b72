#include "widgets/image.h"

#include "widgets/jpegpicture.h"

#include <QFile>
#include <QPainter>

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
