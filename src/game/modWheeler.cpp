// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modWheeler.h"

#include "game/RandomSource.h"

namespace quillow::modWheeler {

namespace {
// T is the 16-bit true used in SpinResult's flag fields.
constexpr std::int16_t T = -1;
// A money segment never loses a turn or bankrupts; only a freeSpin of T marks a free spin token.
constexpr SpinResult Money(std::int16_t value, std::int16_t freeSpin = 0) {
    return SpinResult{value, 0, 0, freeSpin};
}
} // namespace

const std::array<SpinResult, 24>& WheelSegments() {
    // The array index is the segment number minus one. Repeats weight a value: 200 fills 3 of 24
    // segments.
    static constexpr std::array<SpinResult, 24> segments{
        Money(200),
        Money(200),
        Money(200),
        Money(300),
        Money(300),
        Money(300),
        Money(300, T),
        Money(400),
        Money(400),
        Money(450),
        Money(500),
        Money(500),
        Money(550),
        Money(600),
        Money(600),
        Money(650),
        Money(700),
        Money(700),
        Money(700, T),
        Money(800),
        Money(900),
        Money(2500),
        SpinResult{0, T, 0, 0}, // lose a turn
        SpinResult{0, 0, T, 0}, // bankrupt
    };
    return segments;
}

SpinResult SpinWheel(std::int16_t WheelType) {
    // Re-seeding comes before the type check, so even a spin of an unknown type re-seeds.
    ReseedFromClock();
    if (WheelType == 0)
        WheelType = 1;
    if (WheelType != 1)
        return SpinResult{};
    const double r = Randomizer().Next();
    // For r = 0.5 this gives segment 13, index 12, 550 dollars. The index is in range only for r
    // from 0 up to but not including 1.
    const int segment = static_cast<int>(r * 24.0) + 1;
    return WheelSegments()[static_cast<std::size_t>(segment - 1)];
}

} // namespace quillow::modWheeler
