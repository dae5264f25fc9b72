#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A picture control: draws its picture unscaled at its top-left corner, in logical pixels (on a
// high-density screen the picture is scaled up smoothly to the same size). Where the picture
// does not reach, the parent's background shows through; a picture larger than the control is
// cut off at its edges.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    QImage picture() const;
    void setPicture(const QImage &picture);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// Decodes one of the compiled-in JPEG pictures (":/pictures/metal.jpg", ":/pictures/crystal.jpg",
// ":/pictures/deuterium.jpg", ":/pictures/about.jpg"); a null image if it is missing or corrupt.
QImage loadPicture(const QString &resourcePath);
