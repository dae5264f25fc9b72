#pragma once

// Looks at a window as a screen with two device pixels per logical pixel shows it: each picture
// must cover twice its size in device pixels, look like the whole picture, and be filtered
// rather than drawn as blocks of 2 x 2 equal pixels.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdlib>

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

struct DoubleDensityPicture
{
    // Mean difference, per channel in 0 ... 255, between the grab and the picture scaled up
    // smoothly to twice its size: small when the whole picture is there at that size.
    double meanDifference = 0;
    // Of the blocks of 2 x 2 device pixels whose picture pixel differs from a neighbour, the
    // share that are not four equal pixels: 0 for nearest-neighbour scaling, large for a
    // filtered one.
    double filteredShare = 0;
};

// The picture's area of the grab, its top-left corner at topLeft in logical pixels.
inline DoubleDensityPicture measureDoubleDensity(const QImage &grab, QPoint topLeft,
                                                 const QImage &source)
{
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    const QImage reference =
        picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint origin = topLeft * 2;
    double difference = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb seen = grab.pixel(origin + QPoint(x, y));
            const QRgb expected = reference.pixel(x, y);
            difference += std::abs(qRed(seen) - qRed(expected)) +
                          std::abs(qGreen(seen) - qGreen(expected)) +
                          std::abs(qBlue(seen) - qBlue(expected));
        }
    }
    int edges = 0;
    int filtered = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb here = picture.pixel(x, y);
            const bool edge = (x + 1 < picture.width() && picture.pixel(x + 1, y) != here) ||
                              (y + 1 < picture.height() && picture.pixel(x, y + 1) != here) ||
                              (x > 0 && picture.pixel(x - 1, y) != here) ||
                              (y > 0 && picture.pixel(x, y - 1) != here);
            if (!edge)
                continue;
            ++edges;
            const QPoint at = origin + QPoint(2 * x, 2 * y);
            const QRgb first = grab.pixel(at);
            if (grab.pixel(at + QPoint(1, 0)) != first || grab.pixel(at + QPoint(0, 1)) != first ||
                grab.pixel(at + QPoint(1, 1)) != first)
                ++filtered;
        }
    }
    DoubleDensityPicture result;
    result.meanDifference = difference / (3.0 * reference.width() * reference.height());
    result.filteredShare = edges ? double(filtered) / edges : 0;
    return result;
}
