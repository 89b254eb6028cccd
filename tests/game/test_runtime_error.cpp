// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/RandomSource.h"
#include "game/RuntimeError.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillow;

// Pins the text for each error number the game raises and the report format: the report starts
// with the quoted error number and still contains the detail text passed in.
TEST(RuntimeErrors, StandardTextsAndReport) {
    EXPECT_EQ(ErrorText(6), "Overflow");
    EXPECT_EQ(ErrorText(9), "Subscript out of range");
    EXPECT_EQ(ErrorText(13), "Type mismatch");
    EXPECT_EQ(ErrorText(62), "Input past end of file");
    EXPECT_EQ(ErrorText(76), "Path not found");
    EXPECT_EQ(ErrorText(254), "Application-defined or object-defined error");

    const RuntimeError e(254, "Puzzle file \"x.qlz\": wrong header");
    EXPECT_EQ(e.Number(), 254);
    EXPECT_TRUE(e.Report().startsWith("Run-time error '254':"));
    EXPECT_TRUE(e.Report().contains("x.qlz"));
}

// The 16-bit helpers keep results in -32768..32767 and the 32-bit ones in the int32 range, and one
// step past either end raises error 6 rather than wrapping; 14 * 2500 = 35000 exceeds 32767.
TEST(RuntimeErrors, CheckedArithmeticRaisesOverflowAtTheLimits) {
    EXPECT_EQ(Add16(32766, 1), 32767);
    EXPECT_EQ(Mul16(-128, 256), -32768);
    // Yields the number of the RuntimeError the call throws, or 0 if it returns normally, so a
    // missing throw fails the comparison with 6.
    auto overflowNumber = [](auto f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(overflowNumber([] { Add16(32767, 1); }), 6);
    EXPECT_EQ(overflowNumber([] { Mul16(14, 2500); }), 6);
    EXPECT_EQ(Add32(2147483646, 1), 2147483647);
    EXPECT_EQ(overflowNumber([] { Add32(2147483647, 1); }), 6);
    EXPECT_EQ(overflowNumber([] { Sub32(-2147483647 - 1, 1); }), 6);
}

TEST(RandomSource, DrawsStayInUnitIntervalAndReseedsInOneTickDiffer) {
    MixingRandomSource source(42);
    for (int i = 0; i < 10000; ++i) {
        const double r = source.Next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    // Plain re-seeding would replay the same draw for the same clock value.
    std::set<double> firstDraws;
    // Fifty reseeds with the same clock value must still give fifty distinct first draws, and the
    // set collapses any repeats.
    for (int i = 0; i < 50; ++i) {
        source.Reseed(1234.0f);
        firstDraws.insert(source.Next());
    }
    EXPECT_EQ(firstDraws.size(), 50u);
}

TEST(RandomSource, SystemClockIsWithinADay) {
    SystemClock clock;
    const float s = clock.SecondsSinceMidnight();
    EXPECT_GE(s, 0.0f);
    // The exclusive bound 86401 admits a reading of exactly 86400.
    EXPECT_LT(s, 86401.0f);
}
