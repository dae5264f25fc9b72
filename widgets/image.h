#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// A picture control: draws its picture unscaled at its top-left corner, in logical pixels. It
// may hold the same picture drawn at several scales (1x, 2x, ...); on a screen with more than
// one device pixel per logical pixel it draws the scale that matches the screen, or else the
// nearest larger one scaled down smoothly, and only on a screen denser than all of them the
// largest scaled up. Where the picture does not reach, the parent's background shows through; a
// picture larger than the control is cut off at its edges.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // The picture at its lowest scale (the 1x one, as setPicture or setPictures gave it).
    QImage picture() const;
    // One picture for every screen.
    void setPicture(const QImage &picture);
    // The same picture at several scales, each image's devicePixelRatio() telling its scale, all
    // of one size in logical pixels (deviceIndependentSize()), in any order.
    void setPictures(const QList<QImage> &pictures);
    // The compiled-in picture at resourcePath and its larger scales, as loadPictures finds them;
    // the larger ones are decoded only when a screen denser than 1x first asks for them, so on
    // an ordinary screen only the 1x picture is ever in memory. A missing or corrupt picture
    // leaves the control without one.
    void setPictureFiles(const QString &resourcePath);
    // The picture drawn where a logical pixel is `devicePixelRatio` device pixels wide; null if
    // the control has none.
    QImage pictureFor(qreal devicePixelRatio) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // By rising device pixel ratio; the larger scales join when first needed (pictureFor).
    mutable QList<QImage> m_pictures;
    // The resource whose larger scales are still to be decoded; empty when there are none.
    mutable QString m_largerScalesOf;
};

// Decodes one of the compiled-in JPEG pictures (":/pictures/metal.jpg", ":/pictures/crystal.jpg",
// ":/pictures/deuterium.jpg", ":/pictures/about.jpg"); a null image if it is missing or corrupt.
QImage loadPicture(const QString &resourcePath);

// The picture at resourcePath and its larger scales beside it (for ":/pictures/metal.jpg",
// ":/pictures/metal-2x.jpg" and ":/pictures/metal-3x.jpg"), each with its device pixel ratio
// set, for TImage::setPictures. A larger scale that is missing, corrupt, or not exactly its
// scale times the picture's size is left out; empty if the picture itself is.
QList<QImage> loadPictures(const QString &resourcePath);

// Only the larger scales of loadPictures, for a picture already decoded from resourcePath.
QList<QImage> loadLargerPictures(const QString &resourcePath, const QImage &picture);
