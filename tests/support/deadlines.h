#pragma once

// How long the Qt tests wait for what the program does by itself, included ahead of every Qt
// test's own code (tests/CMakeLists.txt). A machine busy with other work, or the sanitizer build,
// can be many times slower than an idle one; every wait ends as soon as its event has happened,
// so a passing run is as quick as ever and only a broken program costs the whole deadline.
//
// Qt's own QTRY_* macros and qWaitFor* functions give up after 5 s, and a failing QTRY_* then
// waits twice as long again to say whether more time would have helped. Here every QTRY_* macro
// Qt has waits a minute, once, and then fails with Qt's usual message; the waits for a condition
// or a window are the functions below. A wait with a deadline of its own, or one that must see
// nothing happen, says so with its _WITH_TIMEOUT form or the functions' second argument.
// scripts/lint-tests refuses a Qt wait that bypasses this header.
//
// QSKIP is here too: under CI=true a skipped function or row fails instead, so a machine that
// lacks what a test needs cannot pass for one that has it. A check that a build cannot make by
// its nature is not built there at all.

#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace pelmoro::test {

// A minute for a single wait, in milliseconds.
inline constexpr int kWaitMs = 60'000;

// Waits until predicate() is true or ms have passed, handling events; true if it came.
template <typename Predicate> [[nodiscard]] bool waitFor(Predicate predicate, int ms = kWaitMs)
{
    return QTest::qWaitFor(predicate, ms);
}

[[nodiscard]] inline bool waitForExposed(QWidget *widget, int ms = kWaitMs)
{
    return QTest::qWaitForWindowExposed(widget, ms);
}

[[nodiscard]] inline bool waitForExposed(QWindow *window, int ms = kWaitMs)
{
    return QTest::qWaitForWindowExposed(window, ms);
}

[[nodiscard]] inline bool waitForActive(QWidget *widget, int ms = kWaitMs)
{
    return QTest::qWaitForWindowActive(widget, ms);
}

[[nodiscard]] inline bool waitForActive(QWindow *window, int ms = kWaitMs)
{
    return QTest::qWaitForWindowActive(window, ms);
}

// Whether a skip is a failure: under CI=true it is.
inline bool skipFails()
{
    const char *ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

} // namespace pelmoro::test

// The one wait behind every QTRY_* below; whether it came in time, the check after it says with
// the expression's own message.
#define PELMORO_TRY_WAIT(condition, ms)                                                            \
    static_cast<void>(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition); }, (ms)))

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                    \
    do {                                                                                           \
        PELMORO_TRY_WAIT(expr, timeout);                                                           \
        QVERIFY(expr);                                                                             \
    } while (false)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, pelmoro::test::kWaitMs)

#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                          \
    do {                                                                                           \
        PELMORO_TRY_WAIT(expr, timeout);                                                           \
        QVERIFY2(expr, message);                                                                   \
    } while (false)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, pelmoro::test::kWaitMs)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                         \
    do {                                                                                           \
        PELMORO_TRY_WAIT((expr) == (expected), timeout);                                           \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                               \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, pelmoro::test::kWaitMs)

#define PELMORO_TRY_COMPARE_OP(left, right, op, check, timeout)                                    \
    do {                                                                                           \
        PELMORO_TRY_WAIT((left)op(right), timeout);                                                \
        check(left, right);                                                                        \
    } while (false)

#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#define QTRY_COMPARE_EQ_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, ==, QCOMPARE_EQ, t)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(l, r) QTRY_COMPARE_EQ_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#define QTRY_COMPARE_NE_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, !=, QCOMPARE_NE, t)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(l, r) QTRY_COMPARE_NE_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#define QTRY_COMPARE_LT_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, <, QCOMPARE_LT, t)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(l, r) QTRY_COMPARE_LT_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#define QTRY_COMPARE_LE_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, <=, QCOMPARE_LE, t)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(l, r) QTRY_COMPARE_LE_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#define QTRY_COMPARE_GT_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, >, QCOMPARE_GT, t)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(l, r) QTRY_COMPARE_GT_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#define QTRY_COMPARE_GE_WITH_TIMEOUT(l, r, t) PELMORO_TRY_COMPARE_OP(l, r, >=, QCOMPARE_GE, t)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(l, r) QTRY_COMPARE_GE_WITH_TIMEOUT(l, r, pelmoro::test::kWaitMs)

#undef QSKIP
// The reason is copied at once: a qPrintable() temporary ends with the statement that made it.
#define QSKIP(statement, ...)                                                                      \
    do {                                                                                           \
        const QByteArray pelmoroSkipReason(static_cast<const char *>(statement));                  \
        if (pelmoro::test::skipFails())                                                            \
            QTest::qFail(("would skip, and CI=true: " + pelmoroSkipReason).constData(), __FILE__,  \
                         __LINE__);                                                                \
        else                                                                                       \
            QTest::qSkip(pelmoroSkipReason.constData(), __FILE__, __LINE__);                       \
        return;                                                                                    \
    } while (false)
