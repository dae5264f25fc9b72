// Draws the program's pictures and icon as PNG files into the folder given on the command line;
// scripts/draw-pictures builds this tool, runs it and encodes the results into assets/.
//
// Every picture is drawn at four times its size and box-filtered down, which antialiases the
// tiny shapes far better than drawing at 1:1. Coordinates below are in final pixels.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>

namespace {

constexpr int Oversampling = 4;

// Draws a picture laid out for width x height pixels, scale times as many in each direction: the
// pictures for screens at 200 % and 300 % are the same drawings at scales 2 and 3.
QImage render(int width, int height, const std::function<void(QPainter &)> &draw, int scale = 1)
{
    width *= scale;
    height *= scale;
    QImage big(width * Oversampling, height * Oversampling, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(Oversampling * scale, Oversampling * scale);
        draw(p);
    }
    // Box filter on premultiplied values, so transparent edges stay clean.
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < Oversampling; ++dy) {
                const auto *line =
                    reinterpret_cast<const QRgb *>(big.constScanLine(y * Oversampling + dy));
                for (int dx = 0; dx < Oversampling; ++dx) {
                    const QRgb c = line[x * Oversampling + dx];
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                    sum[3] += qAlpha(c);
                }
            }
            constexpr int n = Oversampling * Oversampling;
            out.setPixel(x, y,
                         qRgba((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n,
                               (sum[3] + n / 2) / n));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// The dark steel tile behind each column picture: a black rim, a one-pixel bevel and a panel
// that is slightly lighter at the top, with a faint glow of the resource's colour in the middle.
void drawPanel(QPainter &p, const QRectF &r, const QColor &glow)
{
    p.fillRect(r, QColor(0x0d, 0x0f, 0x12));
    const QRectF bevel = r.adjusted(1, 1, -1, -1);
    p.fillRect(bevel, QColor(0x2a, 0x2e, 0x35));
    p.fillRect(QRectF(bevel.left(), bevel.top(), bevel.width(), 1), QColor(0x86, 0x8d, 0x97));
    p.fillRect(QRectF(bevel.left(), bevel.top(), 1, bevel.height()), QColor(0x6c, 0x73, 0x7c));
    p.fillRect(QRectF(bevel.left(), bevel.bottom() - 1, bevel.width(), 1),
               QColor(0x1e, 0x21, 0x26));
    p.fillRect(QRectF(bevel.right() - 1, bevel.top() + 1, 1, bevel.height() - 1),
               QColor(0x24, 0x27, 0x2d));
    const QRectF inner = bevel.adjusted(1, 1, -1, -1);
    QLinearGradient fill(inner.topLeft(), inner.bottomLeft());
    fill.setColorAt(0, QColor(0x33, 0x38, 0x40));
    fill.setColorAt(1, QColor(0x17, 0x19, 0x1e));
    p.fillRect(inner, fill);
    p.save();
    p.setClipRect(inner);
    QRadialGradient halo(inner.center(), inner.height() * 0.75);
    QColor c = glow;
    c.setAlpha(90);
    halo.setColorAt(0, c);
    c.setAlpha(0);
    halo.setColorAt(1, c);
    p.fillRect(inner, halo);
    p.restore();
}

// A rough lump of grey ore, lit from the top left; `r` is the box it fills. The lump is cut into
// flat facets, each shaded by where it faces, which reads as rock even at 20 pixels.
void drawOre(QPainter &p, const QRectF &r)
{
    p.save();
    p.translate(r.center());
    p.scale(r.width() / 24.0, r.height() / 15.0);

    // Soft shadow beneath the lump.
    QRadialGradient shadow(QPointF(1, 0), 12);
    shadow.setColorAt(0, QColor(0, 0, 0, 160));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(0, 6.5);
    p.scale(1, 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(1, 0), 12, 12);
    p.restore();

    // The outline, clockwise from the left, and five points inside where the facets meet.
    const QPointF a(-11.5, 2.5), b(-10, -3), c(-6.5, -6.5), d(-1, -7.5), e(4.5, -7), f(9.5, -4.5),
        g(12, 0.5), h(10.5, 5), i(5, 7.5), j(-2, 7.5), k(-8, 6.5);
    const QPointF m(-5, -2.5), n(2, -3.5), o(6.5, 1), q(-1, 2.5), s(-6.5, 3);
    struct Facet
    {
        QPointF p1, p2, p3;
        qreal jitter;
    };
    const Facet facets[] = {
        {b, c, m, 0.05},  {c, d, m, 0.12}, {d, n, m, -0.04}, {d, e, n, 0.08},  {e, f, n, -0.06},
        {f, o, n, 0.02},  {f, g, o, -0.1}, {g, h, o, 0.04},  {h, i, o, -0.05}, {i, q, o, 0.06},
        {i, j, q, -0.08}, {j, k, s, 0.03}, {j, s, q, -0.02}, {k, a, s, -0.06}, {a, b, m, -0.03},
        {a, m, s, 0.07},  {m, n, q, 0.1},  {n, o, q, -0.07}, {m, q, s, 0.0},
    };
    const QColor lit(0xee, 0xf0, 0xf3), dark(0x3a, 0x3e, 0x45);
    p.setPen(Qt::NoPen);
    for (const Facet &t : facets) {
        const QPointF mid = (t.p1 + t.p2 + t.p3) / 3;
        const qreal v = std::clamp(0.55 - (mid.x() + 1.4 * mid.y()) / 22 + t.jitter, 0.0, 1.0);
        const QColor shade =
            QColor::fromRgbF(float(dark.redF() + v * (lit.redF() - dark.redF())),
                             float(dark.greenF() + v * (lit.greenF() - dark.greenF())),
                             float(dark.blueF() + v * (lit.blueF() - dark.blueF())));
        p.setBrush(shade);
        // A hair of the same colour closes the seams that antialiasing leaves between facets.
        p.setPen(QPen(shade, 0.15));
        p.drawPolygon(QPolygonF({t.p1, t.p2, t.p3}));
    }

    // Ridges catch the light; dark pits and bright flecks of metal.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 110), 0.45, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(QPolygonF({b, m, n, o, h}));
    p.drawLine(d, n);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x1a, 0x1e, 200));
    p.drawEllipse(QPointF(4, 3.5), 1.1, 0.8);
    p.drawEllipse(QPointF(-4, 4.5), 0.8, 0.6);
    p.drawEllipse(QPointF(8.5, -1.5), 0.7, 0.6);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawEllipse(QPointF(-4.5, -4.5), 1.0, 0.8);
    p.drawEllipse(QPointF(1.5, -5.5), 0.6, 0.5);
    p.drawEllipse(QPointF(-8.5, 0), 0.55, 0.5);

    QPen edge(QColor(0x16, 0x18, 0x1c), 0.75);
    edge.setJoinStyle(Qt::RoundJoin);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({a, b, c, d, e, f, g, h, i, j, k}));
    p.restore();
}

// One six-sided crystal standing on (base), `width` across and `height` from base to tip, leaning
// by `angle` degrees; `tone` from 0 (shadow) to 1 (lit) dims crystals at the back.
void drawCrystal(QPainter &p, QPointF base, qreal width, qreal height, qreal angle, qreal tone)
{
    p.save();
    p.translate(base);
    p.rotate(angle);
    p.scale(width / 9.0, height / 17.5);
    auto shade = [tone](int r, int g, int b) {
        const qreal k = 0.55 + 0.45 * tone;
        return QColor(int(r * k), int(g * k), int(b * k));
    };
    // In a box of 9 × 17.5 with the base centre at 0, 0 and the tip at 0, -17.5.
    const qreal x0 = -4.5, x1 = -1.5, x2 = 1.5, x3 = 4.5;
    const QPointF tip(0, -17.5);
    const QPointF s0(x0, -11.5), s1(x1, -13), s2(x2, -13), s3(x3, -11.5);
    const QPointF b0(x0, -1), b1(x1, 0), b2(x2, 0), b3(x3, -1);
    p.setPen(Qt::NoPen);

    QLinearGradient left(0, -13, 0, 0);
    left.setColorAt(0, shade(0xa8, 0x5c, 0xe8));
    left.setColorAt(1, shade(0x6c, 0x28, 0xb4));
    p.setBrush(left);
    p.drawPath(polygonPath({s0, s1, b1, b0}));
    QLinearGradient front(0, -13, 0, 0);
    front.setColorAt(0, shade(0xdc, 0xb0, 0xff));
    front.setColorAt(0.5, shade(0xae, 0x66, 0xf2));
    front.setColorAt(1, shade(0x80, 0x34, 0xcc));
    p.setBrush(front);
    p.drawPath(polygonPath({s1, s2, b2, b1}));
    QLinearGradient right(0, -13, 0, 0);
    right.setColorAt(0, shade(0x76, 0x34, 0xbe));
    right.setColorAt(1, shade(0x42, 0x14, 0x7c));
    p.setBrush(right);
    p.drawPath(polygonPath({s2, s3, b3, b2}));
    p.setBrush(shade(0xd2, 0xa0, 0xff));
    p.drawPath(polygonPath({tip, s0, s1}));
    p.setBrush(shade(0xf6, 0xe8, 0xff));
    p.drawPath(polygonPath({tip, s1, s2}));
    p.setBrush(shade(0x9a, 0x58, 0xe0));
    p.drawPath(polygonPath({tip, s2, s3}));

    // Bright edges between the faces, a dark outline around the whole stone.
    QPen edge(shade(0xf4, 0xe6, 0xff), 0.45);
    p.setPen(edge);
    p.drawLine(s1, b1);
    p.drawLine(s1, s2);
    p.drawLine(tip, s1);
    QPen outline(QColor(0x22, 0x08, 0x3e), 0.7);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(polygonPath({tip, s3, b3, b2, b1, b0, s0}));
    p.restore();
}

// A cluster of three crystals whose base line is at `base`, `height` tall.
void drawCrystalCluster(QPainter &p, QPointF base, qreal height)
{
    const qreal k = height / 18.0;
    drawCrystal(p, base + QPointF(-5.5 * k, 0.2 * k), 6.5 * k, 11.5 * k, -28, 0.55);
    drawCrystal(p, base + QPointF(5.5 * k, 0.2 * k), 6 * k, 10.5 * k, 30, 0.45);
    drawCrystal(p, base + QPointF(0, 0.5 * k), 8.5 * k, 17.5 * k, 4, 1);
}

// A green swirl of radius `radius` around `centre`: two glowing arms, or for the icon, which has
// neither the pixels nor the colours for that, one wide arm on a dark disc.
void drawSwirl(QPainter &p, QPointF centre, qreal radius, bool glowing = true)
{
    const int arms = glowing ? 2 : 1;
    const qreal turns = glowing ? 1.3 : 1.45;
    const qreal width = glowing ? 3.0 : 3.6;
    p.save();
    p.translate(centre);
    p.scale(radius / 9.0, radius / 9.0);
    if (glowing) {
        QRadialGradient glow(QPointF(0, 0), 10);
        glow.setColorAt(0, QColor(0x6c, 0xff, 0x5a, 120));
        glow.setColorAt(0.55, QColor(0x2c, 0xc8, 0x38, 70));
        glow.setColorAt(1, QColor(0x10, 0x60, 0x18, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 0), 10, 10);
    } else {
        // Without a glow the gaps between the arms need a dark ground of their own.
        p.setPen(QPen(QColor(0x0c, 0x14, 0x30), 0.9));
        p.setBrush(QColor(0x0e, 0x4a, 0x14));
        p.drawEllipse(QPointF(0, 0), 9.6, 9.6);
    }

    // Each arm is a band around a spiral r = 8.5 t^0.85 (t from 0 to 1 over `turns` turns),
    // widest a little past its middle and tapering to a point at the outer end.
    constexpr int steps = 160;
    for (int arm = 0; arm < arms; ++arm) {
        QPolygonF outer, inner;
        for (int i = 0; i <= steps; ++i) {
            const qreal t = qreal(i) / steps;
            const qreal theta = arm * std::numbers::pi + t * turns * 2 * std::numbers::pi;
            const qreal r = 8.5 * std::pow(t, 0.85);
            const qreal w =
                0.4 + width * std::pow(std::sin(std::numbers::pi * std::pow(t, 0.8)), 1.2);
            const QPointF dir(std::cos(theta), std::sin(theta));
            outer << dir * (r + w / 2);
            inner << dir * std::max<qreal>(0, r - w / 2);
        }
        QPolygonF band = outer;
        for (qsizetype i = inner.size() - 1; i >= 0; --i)
            band << inner[i];
        QRadialGradient fill(QPointF(0, 0), 9);
        fill.setColorAt(0, QColor(0xe8, 0xff, 0xc8));
        fill.setColorAt(0.35, QColor(0x8c, 0xf5, 0x5c));
        fill.setColorAt(0.8, QColor(0x2a, 0xb8, 0x34));
        fill.setColorAt(1, QColor(0x14, 0x7c, 0x22));
        p.setPen(QPen(QColor(0x04, 0x2a, 0x08), 0.7));
        p.setBrush(fill);
        p.drawPolygon(band);
    }
    QRadialGradient core(QPointF(0, 0), 2.6);
    core.setColorAt(0, QColor(0xf4, 0xff, 0xe4));
    core.setColorAt(0.6, QColor(0xb8, 0xff, 0x8c));
    core.setColorAt(1, QColor(0x7c, 0xf0, 0x54, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(core);
    p.drawEllipse(QPointF(0, 0), 2.6, 2.6);
    p.restore();
}

QImage metal(int scale = 1)
{
    return render(
        42, 22,
        [](QPainter &p) {
            drawPanel(p, QRectF(0, 0, 42, 22), QColor(0xb0, 0xb8, 0xc4));
            drawOre(p, QRectF(9, 3.5, 24, 15));
        },
        scale);
}

QImage crystal(int scale = 1)
{
    return render(
        42, 22,
        [](QPainter &p) {
            drawPanel(p, QRectF(0, 0, 42, 22), QColor(0xa0, 0x50, 0xff));
            drawCrystalCluster(p, QPointF(21, 19.2), 17);
        },
        scale);
}

QImage deuterium(int scale = 1)
{
    return render(
        42, 22,
        [](QPainter &p) {
            drawPanel(p, QRectF(0, 0, 42, 22), QColor(0x40, 0xe0, 0x50));
            drawSwirl(p, QPointF(21, 11), 8.8);
        },
        scale);
}

// A small planet in space with the three resources on a rocky ledge in front of it.
void drawAbout(QPainter &p)
{
    QLinearGradient sky(0, 0, 0, 93);
    sky.setColorAt(0, QColor(0x05, 0x07, 0x1c));
    sky.setColorAt(0.6, QColor(0x12, 0x10, 0x3a));
    sky.setColorAt(1, QColor(0x1e, 0x12, 0x42));
    p.fillRect(QRectF(0, 0, 81, 93), sky);

    // Fixed stars: the same seed always gives the same sky.
    QRandomGenerator stars(1404);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 34; ++i) {
        const int x = stars.bounded(81), y = stars.bounded(66);
        const int level = 120 + stars.bounded(136);
        p.fillRect(QRectF(x, y, 1, 1), QColor(level, level, qMin(255, level + 30)));
    }
    for (const QPointF c : {QPointF(9.5, 10.5), QPointF(71.5, 57.5)}) {
        p.fillRect(QRectF(c.x() - 0.5, c.y() - 1.5, 1, 3), QColor(0xc8, 0xd8, 0xff, 160));
        p.fillRect(QRectF(c.x() - 1.5, c.y() - 0.5, 3, 1), QColor(0xc8, 0xd8, 0xff, 160));
        p.fillRect(QRectF(c.x() - 0.5, c.y() - 0.5, 1, 1), Qt::white);
    }

    // The planet: oceans, two continents, then light and shadow over both.
    const QPointF centre(40.5, 33);
    const qreal radius = 24;
    QRadialGradient atmosphere(centre, radius + 4);
    atmosphere.setColorAt(radius / (radius + 4) - 0.02, QColor(0x60, 0xa8, 0xff, 110));
    atmosphere.setColorAt(1, QColor(0x60, 0xa8, 0xff, 0));
    p.setBrush(atmosphere);
    p.drawEllipse(centre, radius + 4, radius + 4);

    QPainterPath globe;
    globe.addEllipse(centre, radius, radius);
    p.save();
    p.setClipPath(globe);
    QLinearGradient ocean(centre - QPointF(0, radius), centre + QPointF(0, radius));
    ocean.setColorAt(0, QColor(0x3a, 0x8c, 0xe0));
    ocean.setColorAt(1, QColor(0x1c, 0x54, 0xa8));
    p.fillRect(QRectF(0, 0, 81, 93), ocean);
    p.translate(centre);
    p.setBrush(QColor(0x5c, 0xa4, 0x48));
    QPainterPath land1;
    land1.moveTo(-18, -12);
    land1.cubicTo(-10, -20, 0, -14, 2, -8);
    land1.cubicTo(4, -3, -4, 0, -6, 6);
    land1.cubicTo(-8, 12, -16, 10, -20, 4);
    land1.cubicTo(-24, -2, -22, -8, -18, -12);
    p.drawPath(land1);
    QPainterPath land2;
    land2.moveTo(8, -2);
    land2.cubicTo(14, -6, 22, -2, 22, 6);
    land2.cubicTo(22, 14, 14, 20, 8, 16);
    land2.cubicTo(4, 13, 6, 8, 4, 5);
    land2.cubicTo(2, 2, 4, 0, 8, -2);
    p.drawPath(land2);
    p.setBrush(QColor(0x3c, 0x80, 0x38));
    p.drawEllipse(QPointF(-14, -3), 3.5, 2.5);
    p.drawEllipse(QPointF(15, 5), 3, 3.5);
    p.setBrush(QColor(0xb0, 0x98, 0x5c));
    p.drawEllipse(QPointF(-9, -8), 2, 1.4);
    p.setBrush(QColor(0xf0, 0xf6, 0xff, 220));
    p.drawEllipse(QPointF(-2, -23), 10, 3.5);
    // Cloud streaks.
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(-6, 12), 9, 1.6);
    p.drawEllipse(QPointF(10, -12), 7, 1.3);
    p.translate(-centre);

    QRadialGradient light(centre + QPointF(-8, -9), 34);
    light.setColorAt(0, QColor(255, 255, 255, 60));
    light.setColorAt(0.3, QColor(255, 255, 255, 0));
    light.setColorAt(0.6, QColor(0, 0, 20, 50));
    light.setColorAt(0.82, QColor(0, 0, 20, 200));
    light.setColorAt(1, QColor(0, 0, 20, 235));
    p.fillRect(QRectF(0, 0, 81, 93), light);
    p.restore();
    QPen rim(QColor(0xa8, 0xd4, 0xff, 150), 0.8);
    p.setPen(rim);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centre.x() - radius + 0.4, centre.y() - radius + 0.4, 2 * radius - 0.8,
                     2 * radius - 0.8),
              60 * 16, 110 * 16);

    // A rocky ledge along the bottom.
    QPainterPath ledge;
    ledge.moveTo(0, 93);
    ledge.lineTo(0, 78);
    ledge.cubicTo(12, 73, 26, 76, 40, 74);
    ledge.cubicTo(54, 72, 68, 76, 81, 73);
    ledge.lineTo(81, 93);
    ledge.closeSubpath();
    QLinearGradient rock(0, 72, 0, 93);
    rock.setColorAt(0, QColor(0x6a, 0x5e, 0x58));
    rock.setColorAt(0.25, QColor(0x44, 0x3a, 0x38));
    rock.setColorAt(1, QColor(0x1a, 0x16, 0x1c));
    p.setPen(QPen(QColor(0x8e, 0x82, 0x7a), 0.6));
    p.setBrush(rock);
    p.drawPath(ledge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x0e, 0x14, 120));
    p.drawEllipse(QPointF(20, 86), 4, 1.5);
    p.drawEllipse(QPointF(58, 88), 5, 1.6);
    p.drawEllipse(QPointF(72, 83), 2.5, 1);

    drawOre(p, QRectF(3, 66, 20, 12.5));
    drawCrystalCluster(p, QPointF(40.5, 77.5), 19);
    drawSwirl(p, QPointF(67.5, 70.5), 8);
}

QImage about(int scale = 1)
{
    return render(81, 93, drawAbout, scale);
}

// The application icon: a planet with the three resources gathered in front of it. Drawn in
// flat tones with dark outlines so it survives the reduction to 16 colours.
QImage icon(int size)
{
    return render(size, size, [size](QPainter &p) {
        p.scale(size / 32.0, size / 32.0);
        const QPointF centre(16, 12);
        const qreal radius = 11.5;
        QPainterPath globe;
        globe.addEllipse(centre, radius, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2a, 0x6c, 0xd0));
        p.drawPath(globe);
        p.save();
        p.setClipPath(globe);
        p.setBrush(QColor(0x4c, 0xa0, 0x3c));
        p.drawEllipse(QPointF(10.5, 9), 6, 4.5);
        p.drawEllipse(QPointF(22, 14.5), 5, 5.5);
        // Night side: the part of the globe outside a lit disc shifted to the upper left.
        QPainterPath day;
        day.addEllipse(centre + QPointF(-3.5, -3.5), radius * 1.02, radius * 1.02);
        p.setBrush(QColor(0x08, 0x18, 0x40, 150));
        p.drawPath(globe.subtracted(day));
        // The highlight sits on whole pixels: its blend with the ocean would map to lilac.
        p.fillRect(QRectF(8, 5, 4, 2), QColor(0xe0, 0xe3, 0xe6));
        p.fillRect(QRectF(9, 4, 2, 1), QColor(0xe0, 0xe3, 0xe6));
        p.restore();
        p.setPen(QPen(QColor(0x0c, 0x14, 0x30), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(globe);

        drawOre(p, QRectF(0.5, 21, 12, 9));
        drawSwirl(p, QPointF(25.6, 25.2), 6.2, false);
        drawCrystal(p, QPointF(16, 31), 6.5, 14, 0, 1);
    });
}

// The 16-colour form of the icon: index 0 is transparent, the other fifteen are the tones the
// icon is drawn in. Each pixel takes the nearest of them (no dithering: at 32 pixels dither is
// only noise), and a pixel less than half covered becomes transparent.
QImage sixteenColours(const QImage &image)
{
    static const QList<QRgb> palette = {
        qRgba(0, 0, 0, 0),      qRgb(0x0c, 0x14, 0x30), qRgb(0x17, 0x3a, 0x80),
        qRgb(0x2a, 0x6c, 0xd0), qRgb(0x25, 0x5a, 0x2c), qRgb(0x4c, 0xa0, 0x3c),
        qRgb(0x2c, 0x2f, 0x35), qRgb(0xe0, 0xe3, 0xe6), qRgb(0x94, 0x99, 0xa0),
        qRgb(0x50, 0x54, 0x5b), qRgb(0xd4, 0xa8, 0xff), qRgb(0x98, 0x4c, 0xe4),
        qRgb(0x58, 0x20, 0x98), qRgb(0xb0, 0xf4, 0x78), qRgb(0x30, 0xb8, 0x38),
        qRgb(0x0e, 0x4a, 0x14),
    };
    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            int best = 0;
            if (qAlpha(c) >= 128) {
                long bestDistance = std::numeric_limits<long>::max();
                for (int i = 1; i < palette.size(); ++i) {
                    // Weighted for the eye: green counts most, blue least.
                    const long dr = qRed(c) - qRed(palette[i]);
                    const long dg = qGreen(c) - qGreen(palette[i]);
                    const long db = qBlue(c) - qBlue(palette[i]);
                    const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
            }
            out.setPixel(x, y, uint(best));
        }
    }
    return out;
}

// Writes a 16-colour image as a Windows icon: one 4-bit bitmap with its 1-bit transparency mask,
// the form every version of Windows shows as it is. Index 0 must be the transparent colour.
bool saveIcon(const QImage &image, const QString &dir, const char *name)
{
    const int w = image.width(), h = image.height();
    const int xorRow = (w * 4 + 31) / 32 * 4, andRow = (w + 31) / 32 * 4;
    const int bitmapSize = 40 + 16 * 4 + (xorRow + andRow) * h;
    QByteArray data;
    auto put16 = [&data](quint16 v) { data.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&put16](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    // The directory with its one entry.
    put16(0);
    put16(1);
    put16(1);
    data.append(char(w)).append(char(h)).append(char(16)).append(char(0));
    put16(1);
    put16(4);
    put32(quint32(bitmapSize));
    put32(6 + 16);
    // The bitmap header; the height counts the colour bitmap and the mask together.
    put32(40);
    put32(quint32(w));
    put32(quint32(2 * h));
    put16(1);
    put16(4);
    put32(0);
    put32(quint32((xorRow + andRow) * h));
    put32(0);
    put32(0);
    put32(16);
    put32(0);
    for (int i = 0; i < 16; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        data.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    // Rows run bottom to top; the first pixel of a byte is its high nibble or bit.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorRow, 0);
        for (int x = 0; x < w; ++x)
            row[x / 2] = char(row[x / 2] | (image.pixelIndex(x, y) << (x % 2 ? 0 : 4)));
        data.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andRow, 0);
        for (int x = 0; x < w; ++x) {
            if (image.pixelIndex(x, y) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        data.append(row);
    }
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

bool save(const QImage &image, const QString &dir, const char *name)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QImage smallIcon = sixteenColours(icon(32));
    struct Picture
    {
        const char *name;
        QImage (*draw)(int scale);
    };
    const Picture pictures[] = {
        {"metal", metal}, {"crystal", crystal}, {"deuterium", deuterium}, {"about", about}};
    bool ok = true;
    for (const Picture &picture : pictures) {
        for (int scale = 1; scale <= 3 && ok; ++scale) {
            const QByteArray name =
                QByteArray(picture.name) +
                (scale == 1 ? QByteArray() : "-" + QByteArray::number(scale) + "x") + ".png";
            ok = save(picture.draw(scale), dir, name.constData());
        }
    }
    ok = ok && save(smallIcon, dir, "icon-32.png") && saveIcon(smallIcon, dir, "icon-32.ico");
    // The sizes desktops ask for, from a menu's 16 px to a software centre's 512; the 32 px one is
    // the 16-colour icon above.
    for (const int size : {16, 22, 24, 48, 64, 96, 128, 192, 256, 512}) {
        const QByteArray name = "icon-" + QByteArray::number(size) + ".png";
        ok = ok && save(icon(size), dir, name.constData());
    }
    return ok ? 0 : 1;
}
