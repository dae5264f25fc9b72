#pragma once

// How long the Qt tests wait for what the program does by itself, included ahead of every Qt
// test's own code (tests/CMakeLists.txt). A machine busy with other work, or the sanitizer build,
// can be many times slower than an idle one; every wait ends as soon as its event has happened,
// so a passing run is as quick as ever and only a broken program costs the whole deadline.
//
// Qt's own QTRY_VERIFY and QTRY_COMPARE give up after 5 s, and a failing one then waits twice as
// long again to say whether more time would have helped; here each waits a minute and then fails
// with Qt's usual message, so a failure costs one deadline and no more. A wait with a deadline of
// its own, or one that must see nothing happen, says so explicitly.

#include <QtTest>

namespace pelmoro::test {

// A minute for a single wait, in milliseconds: for QTest::qWaitFor and the qWaitForWindow*
// functions, whose own default is 5 s.
inline constexpr int kWaitMs = 60'000;

} // namespace pelmoro::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr)                                                                          \
    do {                                                                                           \
        /* Whether it came in time, the check below says with the expression's own message. */     \
        static_cast<void>(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); },       \
                                          pelmoro::test::kWaitMs));                                \
        QVERIFY(expr);                                                                             \
    } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                               \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&]() -> bool { return (expr) == (expected); },          \
                                          pelmoro::test::kWaitMs));                                \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
