#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

// The largest picture decodeJpeg accepts, in pixels along either side. Ours are below 100; the
// limit keeps a damaged header from asking for gigabytes before a single row is decoded.
inline constexpr int MaxJpegSide = 4096;

// Decodes a baseline JPEG held in memory; a corrupt or truncated picture gives a null image.
// Colour and greyscale pictures both come back as QImage::Format_RGB32 of the decoded size. Any
// warning of the decoder (data cut short, corrupt entropy data, bytes out of place) counts as an
// error, so the result is either the whole picture or nothing. Never uses Qt's image plugins.
QImage decodeJpeg(const QByteArray &data);
