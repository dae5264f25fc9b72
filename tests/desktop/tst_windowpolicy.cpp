#include "desktop/windowpolicy.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

// A window keeps to the policy it was given: its flags, only the states it refuses put back, and
// its place at every showing, centred or left where it was put.
class TestWindowPolicy : public QObject
{
    Q_OBJECT

private slots:
    void flags();
    void states_data();
    void states();
    void place_data();
    void place();
};

void TestWindowPolicy::flags()
{
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    QWidget window;
    applyWindowPolicy(&window, {.flags = flags});
    QCOMPARE(window.windowFlags(), flags);
}

void TestWindowPolicy::states_data()
{
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("kept");

    const int maximisedOrFull = Qt::WindowMaximized | Qt::WindowFullScreen;
    QTest::newRow("maximised, refused")
        << maximisedOrFull << int(Qt::WindowMaximized) << int(Qt::WindowNoState);
    QTest::newRow("full screen, refused")
        << maximisedOrFull << int(Qt::WindowFullScreen) << int(Qt::WindowNoState);
    QTest::newRow("minimised, not refused")
        << maximisedOrFull << int(Qt::WindowMinimized) << int(Qt::WindowMinimized);
    QTest::newRow("minimised, refused")
        << int(Qt::WindowMinimized) << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    QTest::newRow("maximised, nothing refused")
        << 0 << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
}

void TestWindowPolicy::states()
{
    QFETCH(int, refused);
    QFETCH(int, state);
    QFETCH(int, kept);

    QWidget window;
    applyWindowPolicy(&window, {.flags = Qt::Window, .refused = Qt::WindowStates(refused)});
    window.resize(200, 100);
    window.show();
    QVERIFY(pelmoro::test::waitForExposed(&window));
    window.setWindowState(Qt::WindowStates(state));
    // A refused state is undone from the event loop, right after the change.
    QTRY_COMPARE(int(window.windowState()), kept);
    QTest::qWait(50);
    QCOMPARE(int(window.windowState()), kept);
}

void TestWindowPolicy::place_data()
{
    QTest::addColumn<bool>("centred");
    QTest::newRow("centred") << true;
    QTest::newRow("not centred") << false;
}

// Put off centre before each showing: a centred window is centred again at every showing, the
// first one too; any other stays where it was put.
void TestWindowPolicy::place()
{
    QFETCH(bool, centred);

    QWidget window;
    applyWindowPolicy(&window, {.flags = Qt::Window, .centred = centred});
    window.resize(200, 100);
    const QRect area = window.screen()->availableGeometry();
    const QPoint offCentre = area.topLeft() + QPoint(7, 9);
    for (int showing = 1; showing <= 2; ++showing) {
        window.move(offCentre);
        window.show();
        QVERIFY(pelmoro::test::waitForExposed(&window));
        if (centred) {
            const QPoint offset = window.frameGeometry().center() - area.center();
            QVERIFY2(offset.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("showing %1 is off centre by (%2, %3)")
                                    .arg(showing)
                                    .arg(offset.x())
                                    .arg(offset.y())));
        } else {
            QCOMPARE(window.pos(), offCentre);
        }
        window.hide();
    }
}

QTEST_MAIN(TestWindowPolicy)
#include "tst_windowpolicy.moc"
