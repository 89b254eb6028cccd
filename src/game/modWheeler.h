// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wheel: 24 equally likely segments. One spin re-seeds the shared generator from
// the time of day, draws a segment and says what it means for the turn.

#include <array>
#include <cstdint>

namespace quillow {

struct SpinResult {
    std::int16_t Value = 0;    // dollars per revealed consonant; 0 on lose a turn and bankrupt
    std::int16_t LoseTurn = 0; // 16-bit booleans: -1 true, 0 false
    std::int16_t Bankrupt = 0;
    std::int16_t FreeSpin = 0; // a free spin token rides on this money segment
    friend bool operator==(const SpinResult&, const SpinResult&) = default;
};

namespace modWheeler {

// The segments of the one wheel (type 1), in order.
const std::array<SpinResult, 24>& WheelSegments();

// WheelType 0 is the default wheel, type 1; any other type gives an all-zero result
// without drawing.
SpinResult SpinWheel(std::int16_t WheelType);

} // namespace modWheeler
} // namespace quillow
