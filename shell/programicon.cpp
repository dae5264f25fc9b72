#include "shell/programicon.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Each size's file, decoded at each request for it and kept by no one but the caller. Qt's own
// icon engine decodes every file as it is added: all eleven sizes would be in memory (1.6 MB)
// before the first window. The icon is asked for its sizes once for each native window, so a
// cache would only hold the pixels (90 kB for the five window sizes) for as long as the program
// runs.
class FilesBySizeEngine : public QIconEngine
{
public:
    // The PNG files in folder whose names start with prefix. Read without a name filter, which
    // QDir turns into a regular expression, and without Qt's image readers, which load every image
    // format plugin to find out what a file is (decodePng): at start-up both cost more than the
    // icon itself.
    FilesBySizeEngine(const QDir &folder, const QString &prefix)
    {
        for (const QString &name : folder.entryList(QDir::Files)) {
            if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".png")))
                continue;
            const QString path = folder.filePath(name);
            if (const int side = squareSide(path); side > 0)
                m_files.emplace(side, path);
        }
    }

    QIconEngine *clone() const override { return new FilesBySizeEngine(*this); }
    QString key() const override { return QStringLiteral("FilesBySizeEngine"); }
    bool isNull() override { return m_files.empty(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto &[side, file] : m_files)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const auto found = nearest(size);
        if (found == m_files.end())
            return {};
        return QSize(found->first, found->first).scaled(size, Qt::KeepAspectRatio);
    }

    // The least size at least as large as the one asked for, scaled down to it smoothly; above
    // the largest, the largest scaled up.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const auto found = nearest(size);
        if (found == m_files.end() || size.isEmpty())
            return {};
        QPixmap decoded = decodePng(found->second);
        if (decoded.size() == size)
            return decoded;
        return decoded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap drawn = pixmap((QSizeF(size) * scale).toSize(), mode, state);
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

private:
    // Qt's built-in PNG reader, asked for by name: left to find the format itself, Qt first loads
    // every image format plugin to ask each whether it reads the file.
    static QPixmap decodePng(const QString &path)
    {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }

    // A PNG file's width and height stand in its header (IHDR, the first chunk), as 32-bit
    // big-endian numbers from byte 16 on; 0 for anything else or an icon that is not square.
    static int squareSide(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray head = file.read(24);
        if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
            return 0;
        const quint32 width = qFromBigEndian<quint32>(head.constData() + 16);
        const quint32 height = qFromBigEndian<quint32>(head.constData() + 20);
        return width == height && width > 0 && width <= 4096 ? int(width) : 0;
    }

    std::map<int, QString>::const_iterator nearest(const QSize &size) const
    {
        if (m_files.empty())
            return m_files.end();
        const auto found = m_files.lower_bound(std::max(size.width(), size.height()));
        return found == m_files.end() ? std::prev(m_files.end()) : found;
    }

    std::map<int, QString> m_files; // the files' paths by side, in pixels
};

} // namespace

QIcon programIcon()
{
    return QIcon(
        new FilesBySizeEngine(QDir(QStringLiteral(":/pictures")), QStringLiteral("pelmoro")));
}
