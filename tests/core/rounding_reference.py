#!/usr/bin/env python3
"""Expected values for the rounding rows of test_production.cpp and test_calculate.cpp.

An independent reference, run by hand, not by the build: exact rational arithmetic (fractions),
rounded once per operation to the x87 extended format (64-bit significand, to nearest, ties to
even), following the production formula and the stepping operation by operation. It shares no
code with the core. The tests keep its output as literal fields and texts.

It also lists, for each row, what the nearest wrong variants give, so a row is only chosen where
it tells the right order of operations from a plausible wrong one:
  - deuterium re-associated: factor * ((level * 10) * temperature term)
    in place of (factor * (level * 10)) * temperature term;
  - the minute production as hourly * (1 / 60) in place of hourly / 60.

    python3 tests/core/rounding_reference.py
"""

from fractions import Fraction

SIGNIFICAND_BITS = 64
BIAS = 16383
MAX_FIELD = 0x7FFF


def rnd(x):
    """x rounded to the nearest extended value (normal range only), ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    n, d = x.numerator, x.denominator
    e = n.bit_length() - d.bit_length()  # 2^e <= x < 2^(e+2)
    if (n << max(0, -e)) < (d << max(0, e)):
        e -= 1
    shift = e - (SIGNIFICAND_BITS - 1)  # x / 2^shift in [2^63, 2^64)
    num = n << max(0, -shift)
    den = d << max(0, shift)
    q, r = divmod(num, den)
    assert 1 << 63 <= q < 1 << 64
    if 2 * r > den or (2 * r == den and q & 1):
        q += 1
    if q == 1 << 64:
        q >>= 1
        shift += 1
    field = shift + (SIGNIFICAND_BITS - 1) + BIAS
    assert 0 < field < MAX_FIELD, "outside the normal range"
    return sign * Fraction(q) * Fraction(2) ** shift


def fields(x):
    """(negative, biased exponent, significand) of an extended value."""
    if x == 0:
        return (False, 0, 0)
    negative = x < 0
    x = abs(x)
    shift = 0
    while x < 1 << 63:
        x *= 2
        shift -= 1
    while x >= 1 << 64:
        x /= 2
        shift += 1
    assert x.denominator == 1
    return (negative, shift + (SIGNIFICAND_BITS - 1) + BIAS, int(x))


GROWTH = rnd(Fraction(11, 10))
SLOPE = rnd(Fraction(-2, 1000))
OFFSET = rnd(Fraction(128, 100))
assert fields(GROWTH) == (False, BIAS, 0x8CCCCCCCCCCCCCCD)


def level_factor(level):
    if level == 0:
        return Fraction(1)
    n = abs(level)
    result, square = Fraction(1), GROWTH
    while True:
        bit = n & 1
        n >>= 1
        if bit:
            result = rnd(result * square)
            if n == 0:
                break
        square = rnd(square * square)
    return rnd(1 / result) if level < 0 else result


def hourly(kind, level, temperature, reassociated=False):
    p = level_factor(level)
    lv = Fraction(level)
    if kind == "metal":
        return rnd(rnd(p * rnd(lv * 30)) + 20)
    if kind == "crystal":
        return rnd(rnd(p * rnd(lv * 20)) + 10)
    term = rnd(rnd(temperature * SLOPE) + OFFSET)
    if reassociated:
        return rnd(p * rnd(rnd(lv * 10) * term))
    return rnd(rnd(p * rnd(lv * 10)) * term)


def per_minute(h, by_reciprocal=False):
    return rnd(h * rnd(Fraction(1, 60))) if by_reciprocal else rnd(h / 60)


def minutes(stock, requirement, production, limit=100000):
    s, n = Fraction(stock), 0
    while s < requirement:
        s = rnd(s + production)
        n += 1
        assert n < limit
    return n


def split(n):
    return (n // 1440, n // 60 % 24, n % 60)


def show_fields(f):
    return "F{%s, 0x%04X, 0x%016X}" % ("true" if f[0] else "false", f[1], f[2])


def main():
    print("Deuterium per hour: level, temperature -> fields (and the re-associated product)")
    for level, temperature in [(5, 12), (36, 7), (-3, 40)]:
        right = hourly("deuterium", level, temperature)
        wrong = hourly("deuterium", level, temperature, reassociated=True)
        print(
            f"  {level:4} {temperature:5}  {show_fields(fields(right))}"
            f"  (re-associated {show_fields(fields(wrong))})"
        )

    # Found by trying, at metal level 1 and 2, crystal level 2 and 5 and deuterium level 1, every
    # stock from 0 down to -199 for 400 minutes: only these two tell the two divisions apart.
    # The stock lands exactly on the requirement after 60 or 120 minutes, or just below it.
    print("Metal level 1: stock, requirement -> days, hours, minutes (and by 1/60)")
    h = hourly("metal", 1, 0)
    for stock, requirement in [(-34, 19), (-90, 16)]:
        right = minutes(stock, requirement, per_minute(h))
        wrong = minutes(stock, requirement, per_minute(h, by_reciprocal=True))
        print(f"  {stock:6} {requirement:6}: {split(right)} (by 1/60 {split(wrong)})")


if __name__ == "__main__":
    main()
