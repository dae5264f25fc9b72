// The picture control: the picture unscaled at the top left, the parent's background
// everywhere else, and smooth scaling on a high-density screen.

#include "widgets/image.h"

#include <QTest>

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

} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void drawsPictureUnscaledAtTopLeft_data();
    void drawsPictureUnscaledAtTopLeft();
    void keepsThePictureItIsGiven();
    void scalesSmoothlyOnHighDensityScreens();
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
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));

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
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));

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

QTEST_MAIN(TestImage)
#include "tst_image.moc"
