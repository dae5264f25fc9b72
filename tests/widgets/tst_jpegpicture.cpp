// The JPEG decoder: the compiled-in pictures decode whole and in the right colours, pictures
// built byte by byte exercise sizes, colour spaces and the size limit, and every kind of damage
// gives a null image instead of a crash or half a picture.

#include "tests/support/picturerows.h"
#include "widgets/image.h"
#include "widgets/jpegpicture.h"

#include <QFile>
#include <QTest>

namespace {

// Reads the whole file; a file that cannot be opened gives an empty array, which the decoder then
// sees like any other empty input.
QByteArray resource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A baseline JPEG of flat mid-grey built byte by byte, so that the tests can make pictures of
// any size and component count without an encoder. Both Huffman tables hold the single one-bit
// code 0, for symbol 0: every 8 × 8 block of every component is then "DC difference 0" and
// "end of block", two zero bits. 1 component is greyscale, 3 are YCbCr, 4 are CMYK.
QByteArray flatJpeg(int width, int height, int components)
{
    QByteArray out;
    auto marker = [&out](int code) { out.append(char(0xff)).append(char(code)); };
    auto word = [&out](int value) { out.append(char(value >> 8)).append(char(value & 0xff)); };
    auto byte = [&out](int value) { out.append(char(value)); };

    // Start-of-image marker.
    marker(0xd8);
    marker(0xdb); // quantisation table 0, all ones
    // The length counts its own two bytes, the precision and table-number byte and the 64 entries,
    // so it is 67. The values do not matter, since every coefficient decodes to zero.
    word(2 + 1 + 64);
    byte(0);
    out.append(QByteArray(64, char(1)));
    marker(0xc0); // baseline frame
    // Eight fixed bytes plus three per component, so a colour picture gives 17.
    word(8 + 3 * components);
    byte(8);
    // Height and width are 16-bit fields, so 65535 is the largest size this can write.
    word(height);
    word(width);
    byte(components);
    for (int c = 1; c <= components; ++c) {
        byte(c);
        // Sampling factors 1 × 1 and quantisation table 0. With every component unsubsampled, each
        // MCU is exactly one block per component, which the bit count below relies on.
        byte(0x11);
        byte(0);
    }
    for (int tableClass : {0x00, 0x10}) { // DC table 0, AC table 0
        marker(0xc4);
        // Two length bytes, the class byte, 16 counts of codes per length and one symbol: 20.
        word(2 + 1 + 16 + 1);
        byte(tableClass);
        // One code of length 1, then zero codes for lengths 2 to 16, then the symbol 0. That makes
        // the single code "0" mean "difference 0" for DC and "end of block" for AC.
        byte(1);
        out.append(QByteArray(15, 0));
        byte(0);
    }
    marker(0xda);
    word(6 + 2 * components);
    byte(components);
    for (int c = 1; c <= components; ++c) {
        byte(c);
        // 0x00 selects DC table 0 and AC table 0.
        byte(0x00);
    }
    // Spectral selection 0 to 63 and no successive approximation, as baseline requires.
    byte(0);
    byte(63);
    byte(0);
    // Two bits per block, counting partial blocks as whole. For example, 13 × 5 × 3 gives 2 × 2 ×
    // 1 × 3 = 12 bits: one zero byte, then 4 bits left over. The 64-bit product keeps 65535 ×
    // 65535 × 3 from overflowing; that row needs about 50 MB of data.
    const qint64 bits = 2LL * ((width + 7) / 8) * ((height + 7) / 8) * components;
    out.append(QByteArray(bits / 8, 0));
    // 0xff >> r keeps the top r data bits zero and fills the rest with ones. With r from 1 to 7
    // this is at most 0x7f, so no 0xff byte ever needs a stuffed zero after it.
    if (bits % 8) // pad the last byte with one bits
        byte(0xff >> (bits % 8));
    // End-of-image marker.
    marker(0xd9);
    return out;
}

// Offset of the first segment with marker `code` (0xc0 for the frame header and so on),
// walking the segment lengths from the start; -1 if there is none before the scan data.
qsizetype segmentOffset(const QByteArray &jpeg, int code)
{
    // Starts past the two-byte start marker. The loop stops at the first byte that is not 0xff, so
    // stray bytes end the walk.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        if (uchar(jpeg[at + 1]) == code)
            return at;
        if (uchar(jpeg[at + 1]) == 0xda)
            return -1;
        // A segment's length includes its own two length bytes but not the marker. For example,
        // the quantisation segment at 2 with length 67 puts the next marker at 71.
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return -1;
}

// Where the entropy-coded data of the first scan starts.
qsizetype scanDataOffset(const QByteArray &jpeg)
{
    const qsizetype sos = segmentOffset(jpeg, 0xda);
    // The entropy-coded data starts right after the scan header segment.
    return sos < 0 ? -1 : sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
}

enum class Tone
{
    Dark,
    Grey,
    Violet,
    Green,
    Blue
};

// The thresholds are loose on purpose, so that rounding in decoding does not change the verdict.
// For example, (128, 128, 128) is Grey but (60, 60, 60) is Dark. (150, 40, 200) is Violet: 200 >
// 100, 150 > 70 and 200 ≥ 150.
bool hasTone(QRgb c, Tone tone)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    switch (tone) {
    case Tone::Dark:
        return hi < 80;
    case Tone::Grey:
        return hi - lo < 24 && (r + g + b) / 3 >= 90;
    case Tone::Violet: // blue and red well above green, blue the strongest
        return b > g + 60 && r > g + 30 && b >= r;
    case Tone::Green:
        return g >= r + 20 && g >= b + 20 && g >= 100;
    case Tone::Blue:
        return b > r + 60 && b > g + 20;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

} // namespace

// Lets Tone serve as a QTest column type in picturesHaveTheirColours_data.
Q_DECLARE_METATYPE(Tone)

class TestJpegPicture : public QObject
{
    Q_OBJECT

private slots:
    void picturesDecodeAtTheirSize_data();
    void picturesDecodeAtTheirSize();
    void picturesHaveTheirColours_data();
    void picturesHaveTheirColours();
    void picturesMatchAnIndependentDecoder_data();
    void picturesMatchAnIndependentDecoder();
    void missingPictureIsNull();

    void flatPicturesDecode_data();
    void flatPicturesDecode();
    void unsupportedPicturesAreNull_data();
    void unsupportedPicturesAreNull();
    void damagedDataIsNull_data();
    void damagedDataIsNull();
    void everyTruncationIsNull();
};

void TestJpegPicture::picturesDecodeAtTheirSize_data()
{
    addPictureRows();
}

// Each shipped picture must decode to its listed size and in 32-bit RGB.
void TestJpegPicture::picturesDecodeAtTheirSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image = loadPicture(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB32);
}

void TestJpegPicture::picturesHaveTheirColours_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Tone>("tone");
    const QString metal = QStringLiteral(":/pictures/metal.jpg"),
                  crystal = QStringLiteral(":/pictures/crystal.jpg"),
                  deuterium = QStringLiteral(":/pictures/deuterium.jpg"),
                  about = QStringLiteral(":/pictures/about.jpg");
    QTest::newRow("metal: ore in the centre") << metal << QPoint(21, 11) << Tone::Grey;
    QTest::newRow("metal: lit side of the ore") << metal << QPoint(15, 8) << Tone::Grey;
    QTest::newRow("metal: frame top left") << metal << QPoint(0, 0) << Tone::Dark;
    QTest::newRow("metal: frame bottom right") << metal << QPoint(41, 21) << Tone::Dark;
    QTest::newRow("metal: panel top left") << metal << QPoint(4, 4) << Tone::Dark;
    QTest::newRow("metal: panel bottom right") << metal << QPoint(38, 18) << Tone::Dark;
    QTest::newRow("crystal: front face") << crystal << QPoint(21, 12) << Tone::Violet;
    QTest::newRow("crystal: panel") << crystal << QPoint(4, 4) << Tone::Dark;
    QTest::newRow("crystal: frame") << crystal << QPoint(41, 0) << Tone::Dark;
    QTest::newRow("deuterium: heart of the swirl") << deuterium << QPoint(21, 11) << Tone::Green;
    QTest::newRow("deuterium: arm") << deuterium << QPoint(20, 12) << Tone::Green;
    QTest::newRow("deuterium: panel") << deuterium << QPoint(4, 18) << Tone::Dark;
    QTest::newRow("about: sky") << about << QPoint(2, 2) << Tone::Dark;
    QTest::newRow("about: ocean") << about << QPoint(44, 22) << Tone::Blue;
    QTest::newRow("about: land") << about << QPoint(30, 28) << Tone::Green;
    QTest::newRow("about: ore") << about << QPoint(13, 72) << Tone::Grey;
    QTest::newRow("about: crystal") << about << QPoint(40, 68) << Tone::Violet;
    QTest::newRow("about: swirl") << about << QPoint(64, 70) << Tone::Green;
    QTest::newRow("about: ledge") << about << QPoint(40, 88) << Tone::Dark;
}

void TestJpegPicture::picturesHaveTheirColours()
{
    QFETCH(QString, path);
    QFETCH(QPoint, point);
    QFETCH(Tone, tone);
    const QImage image = loadPicture(path);
    // Fails here, rather than in pixel(), if the picture is null or smaller than the point needs.
    QVERIFY(image.valid(point));
    const QRgb c = image.pixel(point);
    QVERIFY2(hasTone(c, tone), qPrintable(QColor(c).name()));
}

// Qt's own JPEG reader, where installed, serves as a second opinion on every pixel: it catches
// rows out of step, channels swapped or a picture upside down. Both use libjpeg's accurate
// integer transform, so only rounding may differ.
void TestJpegPicture::picturesMatchAnIndependentDecoder_data()
{
    // Reuses the picture rows; only the path column is used.
    picturesDecodeAtTheirSize_data();
}

void TestJpegPicture::picturesMatchAnIndependentDecoder()
{
    QFETCH(QString, path);
    const QByteArray data = resource(path);
    // With no JPEG plugin, fromData gives a null image, and converting a null image stays null,
    // which leads to the skip.
    const QImage reference = QImage::fromData(data, "JPEG").convertToFormat(QImage::Format_RGB32);
    if (reference.isNull())
        QSKIP("Qt's JPEG reader is not installed");
    // The same bytes go to both decoders, so any difference comes from decoding alone.
    const QImage image = decodeJpeg(data);
    QCOMPARE(image.size(), reference.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            // At most 2 per channel, which allows for rounding.
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(a).name(), QColor(b).name())));
        }
    }
}

void TestJpegPicture::missingPictureIsNull()
{
    QVERIFY(loadPicture(QStringLiteral(":/pictures/no-such-picture.jpg")).isNull());
}

void TestJpegPicture::flatPicturesDecode_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("components");
    QTest::newRow("greyscale 8 x 8") << 8 << 8 << 1;
    QTest::newRow("colour 8 x 8") << 8 << 8 << 3;
    QTest::newRow("one pixel") << 1 << 1 << 3;
    QTest::newRow("partial blocks, 13 x 5") << 13 << 5 << 3;
    QTest::newRow("greyscale, partial blocks") << 9 << 17 << 1;
    // MaxJpegSide itself is accepted. The rows in unsupportedPicturesAreNull_data reject it plus
    // one, so the limit is inclusive.
    QTest::newRow("widest accepted") << MaxJpegSide << 8 << 3;
    QTest::newRow("tallest accepted") << 8 << MaxJpegSide << 1;
}

void TestJpegPicture::flatPicturesDecode()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, components);
    const QImage image = decodeJpeg(flatJpeg(width, height, components));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Every coefficient is zero, so each sample comes out at the level shift, 128. For
            // YCbCr, Cb and Cr of 128 give equal red, green and blue.
            if (image.pixel(x, y) != qRgb(128, 128, 128))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(image.pixel(x, y)).name())));
        }
    }
}

void TestJpegPicture::unsupportedPicturesAreNull_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one pixel too wide") << flatJpeg(MaxJpegSide + 1, 8, 3);
    QTest::newRow("one pixel too tall") << flatJpeg(8, MaxJpegSide + 1, 1);
    // Bytes that are well formed but far beyond the limit. The decoder must refuse them rather
    // than allocate roughly 4 GiB of pixels.
    QTest::newRow("largest size the format allows") << flatJpeg(65535, 65535, 3);
    // With a zero side, the bit count is 0, so the scan carries no entropy data at all.
    QTest::newRow("zero height") << flatJpeg(8, 0, 3);
    QTest::newRow("zero width") << flatJpeg(0, 8, 3);
    // The bytes are valid, so a null result here comes from the four-component colour space, not
    // from damage.
    QTest::newRow("CMYK") << flatJpeg(8, 8, 4);
}

void TestJpegPicture::unsupportedPicturesAreNull()
{
    QFETCH(QByteArray, data);
    QVERIFY(decodeJpeg(data).isNull());
}

void TestJpegPicture::damagedDataIsNull_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray metal = resource(QStringLiteral(":/pictures/metal.jpg"));
    QVERIFY(!metal.isEmpty());
    const qsizetype frame = segmentOffset(metal, 0xc0), table = segmentOffset(metal, 0xc4),
                    scan = scanDataOffset(metal);
    QVERIFY(frame > 0 && table > 0 && scan > 0);
    // Halfway between the start of the scan data and the end marker, which takes the last two
    // bytes.
    const qsizetype middle = scan + (metal.size() - 2 - scan) / 2;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("start marker only") << metal.left(2);
    QTest::newRow("cut in the middle of the headers") << metal.left(frame / 2);
    // For three components, a frame segment is 2 marker bytes plus a length of 8 + 3 × 3 = 17, so
    // frame + 19 ends at its last byte.
    QTest::newRow("cut after the frame header") << metal.left(frame + 19);
    QTest::newRow("cut at the scan header") << metal.left(segmentOffset(metal, 0xda));
    QTest::newRow("cut at the start of the scan") << metal.left(scan);
    QTest::newRow("cut a quarter into the scan") << metal.left(scan + (metal.size() - scan) / 4);
    QTest::newRow("cut halfway through the scan") << metal.left(middle);
    QTest::newRow("cut nine tenths into the scan")
        << metal.left(scan + (metal.size() - scan) * 9 / 10);
    QTest::newRow("end marker missing") << metal.left(metal.size() - 2);
    // Leaves a lone 0xff at the end.
    QTest::newRow("end marker cut in half") << metal.left(metal.size() - 1);

    // Drops the start marker; everything else is intact.
    QTest::newRow("start marker missing") << metal.mid(2);
    // The same length, with an end marker planted in the middle of the scan data.
    QTest::newRow("end marker inside the scan")
        << QByteArray(metal).replace(middle, 2, QByteArray("\xff\xd9", 2));
    // A run of one bits is no valid Huffman code in any table.
    QTest::newRow("invalid Huffman codes")
        << QByteArray(metal).replace(middle, 16, QByteArray("\xff\x00", 2).repeated(8));
    // Offset 4 skips the marker and the length: this is the precision byte, which baseline
    // requires to be 8.
    QTest::newRow("sample precision 12")
        << QByteArray(metal).replace(frame + 4, 1, QByteArray(1, char(12)));
    // Marker 2, length 2, precision 1, height 2, width 2: offset 9 is the component count.
    QTest::newRow("component count 0")
        << QByteArray(metal).replace(frame + 9, 1, QByteArray(1, char(0)));
    // Renames the first Huffman table segment as application segment 5, whose content carries no
    // tables, so whatever it defined is missing when the scan needs it.
    QTest::newRow("Huffman tables turned into an application segment")
        << QByteArray(metal).replace(table + 1, 1, QByteArray(1, char(0xe5)));
    // The frame marker now follows four bytes that are not a marker.
    QTest::newRow("stray bytes between segments") << QByteArray(metal).insert(frame, "junk");
    // Sets the low byte of the frame length to 6, which is less than the 8 fixed bytes a frame
    // header needs.
    QTest::newRow("frame header cut short")
        << QByteArray(metal).replace(frame + 3, 1, QByteArray(1, char(6)));

    // A valid picture, but in another format.
    QTest::newRow("a PNG picture") << resource(QStringLiteral(":/pictures/pelmoro.png"));
    QTest::newRow("text") << QByteArray("Pelmoro");
    QTest::newRow("zero bytes") << QByteArray(1000, 0);
    // A start marker followed by no further marker.
    QTest::newRow("start marker and zeros") << QByteArray("\xff\xd8", 2) + QByteArray(64, 0);
}

void TestJpegPicture::damagedDataIsNull()
{
    QFETCH(QByteArray, data);
    QVERIFY(decodeJpeg(data).isNull());
}

// Every cut of every picture short of its full length, not only the ones named above.
void TestJpegPicture::everyTruncationIsNull()
{
    // Tries every prefix from 0 bytes to one byte short of the whole file, so the run time grows
    // with the square of the file size.
    for (const char *path : {":/pictures/metal.jpg", ":/pictures/crystal.jpg",
                             ":/pictures/deuterium.jpg", ":/pictures/about.jpg"}) {
        const QByteArray data = resource(QString::fromLatin1(path));
        // Checks first that the whole file decodes, so that null results from the cuts mean
        // something.
        QVERIFY(!decodeJpeg(data).isNull());
        for (qsizetype length = 0; length < data.size(); ++length) {
            if (!decodeJpeg(data.left(length)).isNull())
                QFAIL(qPrintable(QStringLiteral("%1 cut to %2 of %3 bytes decoded")
                                     .arg(QLatin1String(path))
                                     .arg(length)
                                     .arg(data.size())));
        }
    }
}

// Nothing here shows a widget, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestJpegPicture)
#include "tst_jpegpicture.moc"
