// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Doubles.h"

#include "game/modWheeler.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillow;
using namespace quillow::testing;
using modWheeler::SpinWheel;

// Doubles feeds queued draws to the wheel, and DrawFor picks the draw that lands on a given
// segment; flags read -1 for set and 0 for clear.
TEST(Wheel, SegmentsCarryExactlyTheirFields) {
    Doubles d;
    const std::map<int, SpinResult> special = {
        {7, {300, 0, 0, -1}}, {19, {700, 0, 0, -1}}, {22, {2500, 0, 0, 0}},
        {23, {0, -1, 0, 0}},  {24, {0, 0, -1, 0}},   {1, {200, 0, 0, 0}},
    };
    for (const auto& [segment, expected] : special) {
        d.random.draws = {DrawFor(segment)};
        EXPECT_EQ(SpinWheel(0), expected) << "segment " << segment;
    }
    int moneyTotal = 0;
    // Across the whole table, a free spin rides only on a 300 or 700 segment, and lose-turn or
    // bankrupt segments carry neither money nor a free spin.
    for (const SpinResult& s : modWheeler::WheelSegments()) {
        moneyTotal += s.Value;
        EXPECT_FALSE(s.FreeSpin && s.Value != 300 && s.Value != 700);
        EXPECT_FALSE((s.LoseTurn || s.Bankrupt) && (s.Value != 0 || s.FreeSpin));
    }
    EXPECT_EQ(moneyTotal,
              3 * 200 + 4 * 300 + 800 + 450 + 1000 + 550 + 1200 + 650 + 2100 + 800 + 900 + 2500);
}

// Types 0 and 1 spin the same table, and any other type returns an empty SpinResult without
// consuming a draw; all four calls still reseed, which reseeds counts.
TEST(Wheel, TypeZeroAndOneShareTheTableOtherTypesDrawNothing) {
    Doubles d;
    d.random.draws = {DrawFor(10), DrawFor(10)};
    EXPECT_EQ(SpinWheel(0), SpinWheel(1));
    d.random.draws = {DrawFor(22)};
    EXPECT_EQ(SpinWheel(2), SpinResult{});
    EXPECT_EQ(SpinWheel(-1), SpinResult{});
    EXPECT_EQ(d.random.draws.size(), 1u); // nothing drawn
    EXPECT_EQ(d.random.reseeds, 4);       // but every spin re-seeds
}

// A draw of 0.0 lands on the first segment (200) and a draw just below 1.0 on the last (bankrupt),
// so neither edge falls outside the table.
TEST(Wheel, EdgesOfTheDrawMapToFirstAndLastSegment) {
    Doubles d;
    d.random.draws = {0.0, 0.9999999999};
    EXPECT_EQ(SpinWheel(0).Value, 200);
    EXPECT_EQ(SpinWheel(0).Bankrupt, -1);
}

TEST(Wheel, RealGeneratorDistributionIsUniform) {
    // A fixed seed makes this deterministic; the bound is ~6 standard deviations.
    SetRandomSource(std::make_unique<MixingRandomSource>(20261208));
    // Each spin reseeds from the clock, so a FixedClock keeps the run repeatable.
    SetClock(std::make_unique<FixedClock>());
    constexpr int spins = 48000;
    std::map<std::int16_t, int> byValue;
    int loseTurn = 0, bankrupt = 0;
    for (int i = 0; i < spins; ++i) {
        const SpinResult s = SpinWheel(0);
        loseTurn += s.LoseTurn != 0;
        bankrupt += s.Bankrupt != 0;
        // Lose-turn and bankrupt spins have Value 0 and are kept out of byValue.
        if (s.Value)
            ++byValue[s.Value];
    }
    const double perSegment = spins / 24.0; // 2000, sd ~ 44
    // Single segments expect 2000 with sd about 44, and 270 is about 6 sd; three-segment values
    // expect 6000 with sd about 77, and 460 is about 6 sd.
    EXPECT_NEAR(loseTurn, perSegment, 270);
    EXPECT_NEAR(bankrupt, perSegment, 270);
    EXPECT_NEAR(byValue[200], 3 * perSegment, 460);
    EXPECT_NEAR(byValue[2500], perSegment, 270);
    EXPECT_NEAR(byValue[700], 3 * perSegment, 460);
}
