#pragma once

// The four pictures the windows embed, as rows of a Qt Test table: the resource path of the 1x
// file and its size in pixels (device-independent pixels for the windows).

#include <QSize>
#include <QString>
#include <QTest>

inline void addPictureRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("metal") << QStringLiteral(":/pictures/metal.jpg") << QSize(42, 22);
    QTest::newRow("crystal") << QStringLiteral(":/pictures/crystal.jpg") << QSize(42, 22);
    QTest::newRow("deuterium") << QStringLiteral(":/pictures/deuterium.jpg") << QSize(42, 22);
    QTest::newRow("about") << QStringLiteral(":/pictures/about.jpg") << QSize(81, 93);
}
