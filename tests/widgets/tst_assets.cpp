// The compiled-in pictures and the icon files: present in the resources of a program that only
// links the assets library, baseline JFIF pictures, and an icon of 16 colours whose Windows
// form holds the very same pixels.

#include <QFile>
#include <QImage>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint32 littleEndian(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | uchar(data[at + i]);
    return value;
}

const QString AssetsDir = QStringLiteral(PELMORO_ASSETS_DIR);

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void resourcesAreRegistered_data();
    void resourcesAreRegistered();
    void picturesAreBaselineJfif_data();
    void picturesAreBaselineJfif();
    void iconHasSixteenColours();
    void windowsIconHoldsTheSamePixels();
    void largeIcon();
};

void TestAssets::resourcesAreRegistered_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("source");
    // The window's pictures at 1x, 2x and 3x, and the icon at every size.
    for (const char *name :
         {"metal.jpg",        "metal-2x.jpg",    "metal-3x.jpg",   "crystal.jpg",
          "crystal-2x.jpg",   "crystal-3x.jpg",  "deuterium.jpg",  "deuterium-2x.jpg",
          "deuterium-3x.jpg", "about.jpg",       "about-2x.jpg",   "about-3x.jpg",
          "pelmoro.png",      "pelmoro-16.png",  "pelmoro-22.png", "pelmoro-24.png",
          "pelmoro-48.png",   "pelmoro-64.png",  "pelmoro-96.png", "pelmoro-128.png",
          "pelmoro-192.png",  "pelmoro-256.png", "pelmoro-512.png"})
        QTest::newRow(name) << QStringLiteral(":/pictures/") + QLatin1String(name)
                            << AssetsDir + QLatin1Char('/') + QLatin1String(name);
}

// Nothing in this program calls Q_INIT_RESOURCE: the resources must register themselves.
void TestAssets::resourcesAreRegistered()
{
    QFETCH(QString, path);
    QFETCH(QString, source);
    const QByteArray data = readAll(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));
    QCOMPARE(data, readAll(source));
}

void TestAssets::picturesAreBaselineJfif_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    struct Picture
    {
        const char *name;
        QSize size;
    };
    for (const Picture picture : {Picture{"metal", {42, 22}}, Picture{"crystal", {42, 22}},
                                  Picture{"deuterium", {42, 22}}, Picture{"about", {81, 93}}}) {
        for (const int scale : {1, 2, 3}) {
            const QString name = QLatin1String(picture.name) +
                                 (scale == 1 ? QString() : QStringLiteral("-%1x").arg(scale)) +
                                 QStringLiteral(".jpg");
            QTest::newRow(qPrintable(name))
                << AssetsDir + QLatin1Char('/') + name << picture.size * scale;
        }
    }
}

// The segments up to the scan: a JFIF APP0 first, then a baseline frame header (SOF0) of the
// picture's size at its scale and no other kind of frame (progressive, lossless or
// arithmetic-coded).
void TestAssets::picturesAreBaselineJfif()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QByteArray data = readAll(path);
    QVERIFY(data.startsWith("\xff\xd8\xff\xe0"));
    QCOMPARE(data.mid(6, 5), QByteArray("JFIF\0", 5));
    int baselineFrames = 0;
    qsizetype at = 2;
    for (;;) {
        QVERIFY(at + 4 <= data.size());
        QCOMPARE(uchar(data[at]), uchar(0xff));
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xda)
            break;
        if (marker == 0xc0) {
            ++baselineFrames;
            // Length, precision, then the height and the width, big-endian.
            QVERIFY(at + 9 <= data.size());
            const int height = uchar(data[at + 5]) << 8 | uchar(data[at + 6]);
            const int width = uchar(data[at + 7]) << 8 | uchar(data[at + 8]);
            QCOMPARE(QSize(width, height), size);
        }
        const bool otherFrame =
            marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        QVERIFY2(!otherFrame, qPrintable(QString::number(marker, 16)));
        at += 2 + (uchar(data[at + 2]) << 8 | uchar(data[at + 3]));
    }
    QCOMPARE(baselineFrames, 1);
}

void TestAssets::iconHasSixteenColours()
{
    const QByteArray png = readAll(QStringLiteral(":/pictures/pelmoro.png"));
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(uchar(png[24]), uchar(4)); // bits per pixel
    QCOMPARE(uchar(png[25]), uchar(3)); // colour type: palette

    const QImage icon(QStringLiteral(":/pictures/pelmoro.png"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY(icon.colorCount() <= 16);
    QVERIFY(icon.hasAlphaChannel());
    // Clear around the planet, solid in its middle.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(31, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(16, 12)), 255);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int alpha = qAlpha(icon.pixel(x, y));
            QVERIFY2(alpha == 0 || alpha == 255, "the Windows icon has one-bit transparency");
        }
    }
}

// Decodes the .ico by hand, its one 4-bit bitmap and its mask, and compares it with the PNG.
void TestAssets::windowsIconHoldsTheSamePixels()
{
    const QByteArray ico = readAll(AssetsDir + QStringLiteral("/pelmoro.ico"));
    QVERIFY(ico.size() > 22);
    QCOMPARE(littleEndian(ico, 0, 2), 0u);
    QCOMPARE(littleEndian(ico, 2, 2), 1u); // icon
    QCOMPARE(littleEndian(ico, 4, 2), 1u); // one image
    QCOMPARE(uchar(ico[6]), uchar(32));
    QCOMPARE(uchar(ico[7]), uchar(32));
    QCOMPARE(uchar(ico[8]), uchar(16));
    QCOMPARE(littleEndian(ico, 12, 2), 4u);
    const quint32 size = littleEndian(ico, 14, 4), offset = littleEndian(ico, 18, 4);
    QCOMPARE(qsizetype(offset + size), ico.size());

    const qsizetype header = offset;
    QCOMPARE(littleEndian(ico, header, 4), 40u);
    QCOMPARE(littleEndian(ico, header + 4, 4), 32u);
    QCOMPARE(littleEndian(ico, header + 8, 4), 64u); // colour bitmap and mask
    QCOMPARE(littleEndian(ico, header + 14, 2), 4u);
    QCOMPARE(littleEndian(ico, header + 16, 4), 0u); // uncompressed
    const qsizetype palette = header + 40, pixels = palette + 16 * 4, mask = pixels + 16 * 32;
    QCOMPARE(mask + 4 * 32, ico.size());

    const QImage png =
        QImage(QStringLiteral(":/pictures/pelmoro.png")).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        const int row = 31 - y; // bottom-up
        for (int x = 0; x < 32; ++x) {
            const uchar pair = uchar(ico[pixels + row * 16 + x / 2]);
            const int index = x % 2 ? pair & 0x0f : pair >> 4;
            const bool clear = uchar(ico[mask + row * 4 + x / 8]) & (0x80 >> (x % 8));
            const qsizetype entry = palette + 4 * index;
            const QRgb colour =
                qRgb(uchar(ico[entry + 2]), uchar(ico[entry + 1]), uchar(ico[entry]));
            const QRgb expected = png.pixel(x, y);
            if (clear != (qAlpha(expected) == 0) || (!clear && colour != (expected | 0xff000000)))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
        }
    }
}

void TestAssets::largeIcon()
{
    const QImage icon(AssetsDir + QStringLiteral("/pelmoro-48.png"));
    QCOMPARE(icon.size(), QSize(48, 48));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(24, 18)), 255);
}

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
