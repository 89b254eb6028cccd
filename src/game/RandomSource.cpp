// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/RandomSource.h"

#include <bit>
#include <chrono>
#include <ctime>

namespace quillow {

float SystemClock::SecondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto fraction = duration_cast<microseconds>(now.time_since_epoch()) % seconds(1);
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           static_cast<float>(fraction.count()) / 1e6f;
}

MixingRandomSource::MixingRandomSource(std::uint64_t initialState) : engine_(initialState) {}

void MixingRandomSource::Reseed(float secondsSinceMidnight) {
    // Fold the clock value, a re-seed counter and fresh output of the engine into a new
    // seed: the same clock value twice never replays the same sequence.
    std::uint64_t mix =
        engine_() ^
        (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(secondsSinceMidnight)) << 17);
    mix ^= ++reseeds_ * 0x9E3779B97F4A7C15ull;
    std::seed_seq seq{static_cast<std::uint32_t>(mix), static_cast<std::uint32_t>(mix >> 32)};
    engine_.seed(seq);
}

double MixingRandomSource::Next() {
    // 53 random bits scaled into [0, 1): never reaches 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

namespace {
std::unique_ptr<IRandomSource>& RandomSlot() {
    static std::unique_ptr<IRandomSource> slot = std::make_unique<MixingRandomSource>();
    return slot;
}
std::unique_ptr<IClock>& ClockSlot() {
    static std::unique_ptr<IClock> slot = std::make_unique<SystemClock>();
    return slot;
}
} // namespace

IRandomSource& Randomizer() {
    return *RandomSlot();
}
IClock& Clock() {
    return *ClockSlot();
}
void SetRandomSource(std::unique_ptr<IRandomSource> source) {
    RandomSlot() = std::move(source);
}
void SetClock(std::unique_ptr<IClock> clock) {
    ClockSlot() = std::move(clock);
}

void ReseedFromClock() {
    Randomizer().Reseed(Clock().SecondsSinceMidnight());
}

} // namespace quillow
