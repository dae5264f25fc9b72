#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

// Decodes a baseline JPEG held in memory; a corrupt or truncated picture gives a null image.
QImage decodeJpeg(const QByteArray &data);
