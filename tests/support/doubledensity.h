#pragma once

// Looks at a window as a screen with two device pixels per logical pixel shows it: each picture
// must be its own 2x drawing, pixel for pixel, over its size in logical pixels.

#include "widgets/jpegpicture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

// The window drawn at a device pixel ratio of 2: grabbed from the screen when the screen has that
// ratio, otherwise rendered at that ratio.
inline QImage grabAtDoubleDensity(QWidget *window)
{
    if (window->devicePixelRatioF() == 2.0)
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage image(window->size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    window->render(&image);
    return image;
}

// The 2x drawing of a compiled-in picture (":/pictures/metal.jpg" gives the pixels of
// ":/pictures/metal-2x.jpg"), decoded on its own; null if it is missing.
inline QImage doubleDensityFile(const QString &resourcePath)
{
    QString path = resourcePath;
    path.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("-2x"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeJpeg(file.readAll());
}

// Empty when the grab shows `picture` pixel for pixel with its top-left corner at topLeft in
// logical pixels; otherwise names the first pixel that differs.
inline QString differenceFrom(const QImage &grab, QPoint topLeft, const QImage &picture)
{
    const QPoint origin = topLeft * 2;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb seen = grab.pixel(origin + QPoint(x, y));
            const QRgb expected = picture.pixel(x, y);
            if (seen != expected)
                return QStringLiteral("device pixel %1, %2 of the picture: %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(seen).name(), QColor(expected).name());
        }
    }
    return {};
}
