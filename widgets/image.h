#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A picture control: draws its picture unscaled at its top-left corner.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    QImage picture() const;
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Decodes one of the compiled-in JPEG pictures (":/pictures/metal.jpg", ":/pictures/crystal.jpg",
// ":/pictures/deuterium.jpg", ":/pictures/about.jpg"); a null image if it is missing or corrupt.
QImage loadPicture(const QString &resourcePath);
