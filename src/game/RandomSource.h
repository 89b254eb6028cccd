// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one process-wide pseudo-random generator that the puzzle draw and the wheel
// share, and the time-of-day clock that re-seeds it before every draw.

#include <cstdint>
#include <memory>
#include <random>

namespace quillow {

// Seconds elapsed since local midnight. The real clock reads the system time; tests
// hand in a fixed or scripted one.
class IClock {
public:
    virtual ~IClock() = default;
    virtual float SecondsSinceMidnight() = 0;
};

class SystemClock : public IClock {
public:
    float SecondsSinceMidnight() override;
};

// Uniform draws 0 <= r < 1 with re-seeding from a clock value.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual void Reseed(float secondsSinceMidnight) = 0;
    virtual double Next() = 0;
};

// The real generator. Re-seeding mixes the clock value into the generator's state
// rather than replacing it, so two re-seeds in the same clock tick (two spins in the
// same second) still give fresh draws.
class MixingRandomSource : public IRandomSource {
public:
    explicit MixingRandomSource(std::uint64_t initialState = std::random_device{}());
    void Reseed(float secondsSinceMidnight) override;
    double Next() override;

private:
    std::mt19937_64 engine_;
    std::uint64_t reseeds_ = 0;
};

// The process-wide generator and clock. Real ones until a test installs doubles.
IRandomSource& Randomizer();
IClock& Clock();
void SetRandomSource(std::unique_ptr<IRandomSource> source);
void SetClock(std::unique_ptr<IClock> clock);

// Re-seed the generator from the time of day, as the puzzle draw and every spin do.
void ReseedFromClock();

} // namespace quillow
