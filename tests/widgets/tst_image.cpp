// The picture control: the picture unscaled at the top left, the parent's background
// everywhere else, the scale of the picture that fits the screen, and smooth scaling between
// scales.

#include "tests/support/picturerows.h"
#include "widgets/image.h"

#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

// A colour none of the pictures holds, so any pixel the control paints where it should not
// shows up.
const QColor Background(0xff, 0x00, 0xff);

struct Window
{
    std::unique_ptr<QWidget> window;
    TImage *image = nullptr;
};

// A shown, active window in the background colour with one picture control at (10, 20).
Window showImage(const QImage &picture, QSize controlSize)
{
    Window w{std::make_unique<QWidget>()};
    QPalette palette = w.window->palette();
    palette.setColor(QPalette::Window, Background);
    w.window->setPalette(palette);
    w.window->resize(160, 140);
    w.image = new TImage(w.window.get());
    w.image->setGeometry(QRect(QPoint(10, 20), controlSize));
    w.image->setPicture(picture);
    w.window->show();
    w.window->activateWindow();
    return w;
}

QString describe(QPoint at, QRgb actual, QRgb expected)
{
    return QStringLiteral("pixel %1, %2: %3, expected %4")
        .arg(at.x())
        .arg(at.y())
        .arg(QColor(actual).name(), QColor(expected).name());
}

// A picture of one flat colour at `scale` times 6 x 4 logical pixels, so the scale drawn shows
// by its colour.
QImage flat(int scale, QColor colour)
{
    QImage picture(QSize(6, 4) * scale, QImage::Format_RGB32);
    picture.fill(colour);
    picture.setDevicePixelRatio(scale);
    return picture;
}

// The control drawn into an image of `ratio` device pixels per logical pixel.
QImage renderAt(TImage *image, qreal ratio)
{
    QImage target(image->size() * ratio, QImage::Format_RGB32);
    target.setDevicePixelRatio(ratio);
    target.fill(Background);
    image->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    return target;
}

// Mean difference per channel, 0 ... 255, between two images of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void drawsPictureUnscaledAtTopLeft_data();
    void drawsPictureUnscaledAtTopLeft();
    void keepsThePictureItIsGiven();
    void scalesSmoothlyOnHighDensityScreens();
    void loadsTheWindowsScales_data();
    void loadsTheWindowsScales();
    void picturesFromFilesMatchTheDecodedOnes_data();
    void picturesFromFilesMatchTheDecodedOnes();
    void picksTheScaleThatFits_data();
    void picksTheScaleThatFits();
    void drawsTheScaleThatFits_data();
    void drawsTheScaleThatFits();
};

void TestImage::drawsPictureUnscaledAtTopLeft_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("controlSize");
    QTest::newRow("about picture in its 81 x 97 control")
        << ":/pictures/about.jpg" << QSize(81, 97);
    QTest::newRow("metal in its 42 x 22 control") << ":/pictures/metal.jpg" << QSize(42, 22);
    QTest::newRow("crystal in a larger control") << ":/pictures/crystal.jpg" << QSize(60, 40);
    QTest::newRow("deuterium in a taller control") << ":/pictures/deuterium.jpg" << QSize(42, 50);
    QTest::newRow("picture larger than its control") << ":/pictures/about.jpg" << QSize(42, 22);
    QTest::newRow("no picture") << QString() << QSize(42, 22);
}

// The whole window is grabbed: inside the control's rectangle the picture appears pixel for
// pixel from its top-left corner, and every other pixel of the window keeps the background.
void TestImage::drawsPictureUnscaledAtTopLeft()
{
    QFETCH(QString, path);
    QFETCH(QSize, controlSize);
    const QImage picture = path.isEmpty() ? QImage() : loadPicture(path);
    QVERIFY(path.isEmpty() || !picture.isNull());
    const Window w = showImage(picture, controlSize);
    QVERIFY(pelmoro::test::waitForActive(w.window.get()));

    const QImage shot = w.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), w.window->size());
    const QRect control = w.image->geometry();
    const QRect drawn = QRect(control.topLeft(), picture.size()) & control;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x, y);
            const QRgb expected =
                drawn.contains(at) ? picture.pixel(at - control.topLeft()) : Background.rgb();
            if (shot.pixel(at) != expected)
                QFAIL(qPrintable(describe(at, shot.pixel(at), expected)));
        }
    }
}

void TestImage::keepsThePictureItIsGiven()
{
    TImage image;
    QVERIFY(image.picture().isNull());
    const QImage metal = loadPicture(QStringLiteral(":/pictures/metal.jpg"));
    image.setPicture(metal);
    QCOMPARE(image.picture(), metal);
    QCOMPARE(image.sizeHint(), QSize(42, 22));
    image.setPicture(QImage());
    QVERIFY(image.picture().isNull());
}

// At a device pixel ratio of 2 the picture fills twice as many device pixels and its edges are
// filtered: a black and a white pixel side by side blend into greys where they meet, instead of
// staying two hard blocks.
void TestImage::scalesSmoothlyOnHighDensityScreens()
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    picture.setPixel(0, 1, qRgb(0, 0, 0));
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    const Window w = showImage(picture, QSize(4, 3));
    QVERIFY(pelmoro::test::waitForActive(w.window.get()));

    QImage target(w.image->size() * 2, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    target.fill(Background);
    w.image->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);

    // Device columns 0 to 3 hold the picture, 4 to 7 the background; rows 4 and 5 likewise.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x < 4 && y < 4;
            const QRgb c = target.pixel(x, y);
            if (inside == (c == Background.rgb()))
                QFAIL(qPrintable(
                    describe(QPoint(x, y), c, inside ? qRgb(128, 128, 128) : Background.rgb())));
        }
    }
    for (int y = 0; y < 4; ++y) {
        QVERIFY2(qGray(target.pixel(0, y)) < 40, qPrintable(QColor(target.pixel(0, y)).name()));
        QVERIFY2(qGray(target.pixel(3, y)) > 215, qPrintable(QColor(target.pixel(3, y)).name()));
        for (int x : {1, 2}) {
            const int grey = qGray(target.pixel(x, y));
            QVERIFY2(grey > 20 && grey < 235,
                     qPrintable(describe(QPoint(x, y), target.pixel(x, y), qRgb(128, 128, 128))));
        }
    }
}

void TestImage::loadsTheWindowsScales_data()
{
    addPictureRows();
}

// The window carries each picture at 1x, 2x and 3x: three images of one logical size, each
// larger one its file at its ratio, and a control given them keeps the 1x size.
void TestImage::loadsTheWindowsScales()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QList<QImage> pictures = loadPictures(path);
    QCOMPARE(pictures.size(), 3);
    QCOMPARE(pictures[0], loadPicture(path));
    QCOMPARE(pictures[0].devicePixelRatio(), 1.0);
    for (const int scale : {2, 3}) {
        const QImage &larger = pictures[scale - 1];
        QCOMPARE(larger.devicePixelRatio(), qreal(scale));
        QCOMPARE(larger.size(), size * scale);
        QCOMPARE(larger.deviceIndependentSize().toSize(), size);
        QString name = path;
        name.replace(QStringLiteral(".jpg"), QStringLiteral("-%1x.jpg").arg(scale));
        QImage file = loadPicture(name);
        file.setDevicePixelRatio(scale);
        QCOMPARE(larger, file);
    }

    TImage image;
    image.setPictures(pictures);
    QCOMPARE(image.sizeHint(), size);
    QCOMPARE(image.picture(), pictures[0]);
    QVERIFY(loadPictures(QStringLiteral(":/pictures/missing.jpg")).isEmpty());
}

void TestImage::picturesFromFilesMatchTheDecodedOnes_data()
{
    addPictureRows();
}

// Given the file, the control decodes its larger scales only when a denser screen asks; what it
// then shows at any ratio, at the 1x one first or straight away at a dense one, is what it shows
// when given all the scales decoded. Pictures given later replace the file's scales for good.
void TestImage::picturesFromFilesMatchTheDecodedOnes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    TImage decoded;
    decoded.setPictures(loadPictures(path));
    for (const QList<qreal> &ratios :
         {QList<qreal>{1.0, 1.25, 2.0, 3.0, 4.0, 1.0}, QList<qreal>{3.0, 1.0}, QList<qreal>{1.5}}) {
        TImage fromFiles;
        fromFiles.setPictureFiles(path);
        QCOMPARE(fromFiles.sizeHint(), size);
        QCOMPARE(fromFiles.picture(), decoded.picture());
        for (const qreal ratio : ratios) {
            const QImage shown = fromFiles.pictureFor(ratio);
            QCOMPARE(shown.devicePixelRatio(), decoded.pictureFor(ratio).devicePixelRatio());
            QCOMPARE(shown, decoded.pictureFor(ratio));
        }
    }

    TImage replaced;
    replaced.setPictureFiles(path);
    const QImage flatOne = flat(1, Qt::red);
    replaced.setPicture(flatOne);
    QCOMPARE(replaced.pictureFor(2.0), flatOne);
    QCOMPARE(replaced.pictureFor(3.0), flatOne);

    TImage missing;
    missing.setPictureFiles(QStringLiteral(":/pictures/missing.jpg"));
    QVERIFY(missing.picture().isNull());
    QVERIFY(missing.pictureFor(2.0).isNull());
}

void TestImage::picksTheScaleThatFits_data()
{
    QTest::addColumn<QList<int>>("scales");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("picked");
    const QList<int> two{1, 2};
    const QList<int> three{3, 1, 2};
    QTest::newRow("1x and 2x at 100 %") << two << 1.0 << 1;
    QTest::newRow("1x and 2x at 125 %") << two << 1.25 << 2;
    QTest::newRow("1x and 2x at 150 %") << two << 1.5 << 2;
    QTest::newRow("1x and 2x at 175 %") << two << 1.75 << 2;
    QTest::newRow("1x and 2x at 200 %") << two << 2.0 << 2;
    QTest::newRow("1x and 2x at 300 %") << two << 3.0 << 2;
    QTest::newRow("1x and 2x below 100 %") << two << 0.75 << 1;
    QTest::newRow("three scales given out of order, 250 %") << three << 2.5 << 3;
    QTest::newRow("three scales given out of order, 300 %") << three << 3.0 << 3;
    QTest::newRow("three scales given out of order, 400 %") << three << 4.0 << 3;
    QTest::newRow("three scales given out of order, 200 %") << three << 2.0 << 2;
    QTest::newRow("three scales given out of order, 100 %") << three << 1.0 << 1;
    QTest::newRow("1x alone at 200 %") << QList<int>{1} << 2.0 << 1;
}

void TestImage::picksTheScaleThatFits()
{
    QFETCH(QList<int>, scales);
    QFETCH(qreal, ratio);
    QFETCH(int, picked);
    QList<QImage> pictures;
    for (const int scale : scales)
        pictures.append(flat(scale, QColor::fromHsv(scale * 90, 255, 255).toRgb()));
    TImage image;
    image.setPictures(pictures);
    const QImage shown = image.pictureFor(ratio);
    QCOMPARE(shown.devicePixelRatio(), qreal(picked));
    QCOMPARE(shown.pixel(0, 0), QColor::fromHsv(picked * 90, 255, 255).rgb());
    QCOMPARE(image.picture().devicePixelRatio(), 1.0);
    QCOMPARE(image.sizeHint(), QSize(6, 4));
}

void TestImage::drawsTheScaleThatFits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("metal at 100 %") << ":/pictures/metal.jpg" << 1.0;
    QTest::newRow("metal at 150 %") << ":/pictures/metal.jpg" << 1.5;
    QTest::newRow("metal at 200 %") << ":/pictures/metal.jpg" << 2.0;
    QTest::newRow("about at 125 %") << ":/pictures/about.jpg" << 1.25;
    QTest::newRow("about at 200 %") << ":/pictures/about.jpg" << 2.0;
    QTest::newRow("metal at 250 %") << ":/pictures/metal.jpg" << 2.5;
    QTest::newRow("crystal at 300 %") << ":/pictures/crystal.jpg" << 3.0;
    QTest::newRow("about at 300 %") << ":/pictures/about.jpg" << 3.0;
}

// What the control draws at a ratio: at 100 %, 200 % and 300 % the 1x, 2x or 3x file pixel for
// pixel; in between the next larger one scaled down, which looks clearly more like that file
// reduced than like the next smaller one enlarged. Either way the picture covers its logical size
// and no more.
void TestImage::drawsTheScaleThatFits()
{
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    const QList<QImage> pictures = loadPictures(path);
    QCOMPARE(pictures.size(), 3);
    const QSize logical = pictures[0].size();
    const Window w = showImage(QImage(), logical + QSize(4, 4));
    w.image->setPictures(pictures);
    QVERIFY(pelmoro::test::waitForActive(w.window.get()));

    const QImage shot = renderAt(w.image, ratio);
    const QSize device = (QSizeF(logical) * ratio).toSize();
    const QImage drawn = shot.copy(QRect(QPoint(), device));
    // Just beyond the picture's right and bottom edges the window's background shows.
    QCOMPARE(shot.pixelColor(device.width() + 1, device.height() / 2), Background);
    QCOMPARE(shot.pixelColor(device.width() / 2, device.height() + 1), Background);

    if (ratio == 1.0 || ratio == 2.0 || ratio == 3.0) {
        const QImage file = pictures[int(ratio) - 1].convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), file.size());
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != file.pixel(x, y))
                    QFAIL(qPrintable(describe(QPoint(x, y), drawn.pixel(x, y), file.pixel(x, y))));
            }
        }
        return;
    }
    const auto resized = [&device](const QImage &picture) {
        return picture.convertToFormat(QImage::Format_RGB32)
            .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The scales either side of the ratio: 1x and 2x below 200 %, 2x and 3x above.
    const int above = ratio > 2.0 ? 2 : 1;
    const double fromLarger = meanDifference(drawn, resized(pictures[above]));
    const double fromSmaller = meanDifference(drawn, resized(pictures[above - 1]));
    QVERIFY2(fromLarger < 3 && fromLarger < fromSmaller * 0.75,
             qPrintable(QStringLiteral("mean difference %1 from the %2x file, %3 from the %4x one")
                            .arg(fromLarger)
                            .arg(above + 1)
                            .arg(fromSmaller)
                            .arg(above)));
}

QTEST_MAIN(TestImage)
#include "tst_image.moc"
