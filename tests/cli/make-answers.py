#!/usr/bin/env python3
"""Writes answers.in, the lines that every build of pelmoro-calc must answer alike: edge cases of
each field and random lines of every scale. answers.out holds the hardware build's answers:
    tests/cli/make-answers.py && build/default/cli/pelmoro-calc < tests/cli/answers.in > tests/cli/answers.out
"""
import pathlib
import random

INT_MIN, INT_MAX = -2147483648, 2147483647

edges = [
    ["", "1", "", "500", "5", "10000", "", "1", "", ""],
    [
        "-2147483648",
        "1",
        "2147483647",
        "-2147483648",
        "0",
        "2147483647",
        "-2147483648",
        "1",
        "2147483647",
        "639",
    ],
    ["", "118995", "", "", "118999", "", "", "119003", "", ""],
    ["", "118996", "", "", "", "", "", "", "", ""],
    ["", "1", "", "", "119000", "", "", "", "", ""],
    ["", "1", "", "", "1", "", "", "119004", "", "0"],
    ["", "-119153", "100", "", "-119153", "100", "", "-119153", "100", "0"],
    ["", "-119154", "", "", "", "", "", "", "", ""],
    [
        "",
        "-2147483648",
        "2147483647",
        "",
        "-2147483648",
        "2147483647",
        "",
        "-2147483648",
        "2147483647",
        "2147483647",
    ],
    ["", "-44", "2147483647", "", "-48", "2147483647", "", "-440", "2147483647", "2147483647"],
    ["", "-1", "100", "", "-1", "100", "", "-1", "100", "-2147483648"],
    ["", "1", "100", "", "1", "100", "", "1", "100", "640"],
    ["", "1", "100", "", "1", "100", "", "1", "100", "641"],
    ["$FFFFFFFF", "x10", "0X7fffffff", "  12", "+5", "-$10", "", "", "", ""],
    ["12a", "1", "zz", "", "", "", "", "", "", ""],
    ["", "1", "1000 ", "", "", "", "", "", "", ""],
    ["", "1.5", "100", "", "", "100", "", "", "100", ""],
    ["", "", "", "", "", "", "", "", ""],
    [""],
]

rng = random.Random(20261216)


def text(value):
    form = rng.randrange(6)
    if form == 0 and value >= 0:
        return rng.choice(["$", "x", "0x"]) + format(value, "X")
    if form == 1:
        return " " * rng.randrange(3) + str(value)
    return str(value)


def level():
    pick = rng.random()
    if pick < 0.7:
        return rng.randrange(0, 40)
    if pick < 0.85:
        return rng.randrange(-60, 60)
    if pick < 0.93:
        return rng.randrange(-120000, 120000)
    if pick < 0.96:
        return rng.randrange(INT_MIN, INT_MAX + 1)
    return rng.choice([0, 1, 2, -1, INT_MIN, INT_MAX])


def amount():
    scale = rng.choice([10, 1000, 10**6, 10**9, INT_MAX])
    return max(INT_MIN, min(INT_MAX, rng.randrange(-scale, scale + 1)))


lines = [edges_line for edges_line in edges]
for _ in range(600):
    fields = []
    for _kind in range(3):
        fields += [text(amount()), text(level()), text(amount())]
    fields.append(
        text(
            rng.choice(
                [
                    rng.randrange(-200, 200),
                    rng.randrange(-1000, 2000),
                    rng.randrange(INT_MIN, INT_MAX + 1),
                ]
            )
        )
    )
    lines.append(fields)

here = pathlib.Path(__file__).parent
(here / "answers.in").write_text("".join("\t".join(f) + "\n" for f in lines))
