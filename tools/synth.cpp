// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's sound effects as wave files (16-bit PCM, mono, 44100 Hz) into the
// folder given on the command line. Every sound is made here from sine partials, noise
// and envelopes; the output is the same on every run (the noise has a fixed seed).
//
// The game waits for nearly every sound, so they set the pace of play: all are short.
// Each is faded in and out (no clicks) and scaled to peak at -6 dBFS, to sit comfortably
// beside the screen reader's speech.

#include "WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double Pi = std::numbers::pi;
constexpr double PeakLevel = 0.5;    // -6 dBFS
constexpr double LoudnessCap = 0.16; // -16 dBFS RMS: sustained tones stay below the peak

using Buffer = std::vector<double>;

int Frames(double seconds) {
    return int(std::lround(seconds * Rate));
}

// Equal-tempered pitch: semitones from A4 (440 Hz).
double Pitch(double semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}
// Named notes used by the figures below.
const double G2 = Pitch(-26), C3 = Pitch(-21), D3 = Pitch(-19), F3 = Pitch(-16);
const double G4 = Pitch(-2), A4 = Pitch(0), C5 = Pitch(3), D5 = Pitch(5), E5 = Pitch(7);
const double F5 = Pitch(8), G5 = Pitch(10), A5 = Pitch(12), C6 = Pitch(15), E4 = Pitch(-5);

// Deterministic white noise in [-1, 1).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return double(state_ >> 11) / double(1ull << 52) - 1.0;
    }
    double Between(double lo, double hi) { return lo + (hi - lo) * (Next() + 1.0) / 2.0; }

private:
    std::uint64_t state_;
};

// A band-pass filter (two-pole resonator, constant peak gain).
class BandPass {
public:
    BandPass(double centre, double q) {
        const double w = 2.0 * Pi * centre / Rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2.0 * std::cos(w) / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Smooth rise from 0 to 1 over `length` (half a cosine): no corner, so no click.
double Rise(double t, double length) {
    if (length <= 0.0 || t >= length)
        return 1.0;
    if (t <= 0.0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(Pi * t / length);
}

// Attack, then an exponential decay (time constant `decay`, none when 0), and a release
// that closes the note smoothly at its end.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double release = 0.03;
    double At(double t, double length) const {
        double level = Rise(t, attack) * Rise(length - t, release);
        if (decay > 0.0 && t > attack)
            level *= std::exp(-(t - attack) / decay);
        return level;
    }
};

// One partial of a timbre: frequency ratio, amplitude, and how much faster it fades than
// the note's envelope (1 = the same).
struct Partial {
    double ratio;
    double amplitude;
    double fade = 1.0;
};

using Timbre = std::vector<Partial>;

// Bright struck metal: slightly stretched partials, the upper ones fading fast.
const Timbre Bell = {{1.0, 1.0, 1.0}, {2.0, 0.45, 1.6}, {3.01, 0.25, 2.4}, {4.17, 0.12, 3.5}};
// A mallet on wood: a strong fundamental and a quick, high overtone.
const Timbre Mallet = {{1.0, 1.0, 1.0}, {3.99, 0.3, 4.0}, {9.9, 0.08, 8.0}};
// Soft and round, for the closing figure.
const Timbre Soft = {{1.0, 1.0, 1.0}, {2.0, 0.15, 1.5}};
// Brass-like: a full row of harmonics falling off gently.
const Timbre Brass = {{1, 1.0},  {2, 0.7},  {3, 0.5},  {4, 0.35}, {5, 0.25},
                      {6, 0.18}, {7, 0.12}, {8, 0.08}, {9, 0.05}};
// Hollow and reedy: odd harmonics, for the "wrong" figure.
const Timbre Reed = {{1, 1.0}, {3, 0.35}, {5, 0.15}, {7, 0.07}};

// A note of a timbre. `glide` bends it (the pitch ratio reached after each second, 1 for a
// steady note); `vibrato` wobbles it (depth as a ratio of the pitch, at 5.5 Hz).
Buffer Note(double freq, double seconds, const Timbre& timbre, const Envelope& env,
            double glide = 1.0, double vibrato = 0.0) {
    Buffer out(std::size_t(Frames(seconds)));
    std::vector<double> phase(timbre.size(), 0.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        const double f = freq * std::pow(glide, t) * (1.0 + vibrato * std::sin(2 * Pi * 5.5 * t));
        const double level = env.At(t, seconds);
        double v = 0.0;
        for (std::size_t k = 0; k < timbre.size(); ++k) {
            const Partial& p = timbre[k];
            const double pf = f * p.ratio;
            if (pf >= Rate / 2.0 * 0.9)
                continue; // keep clear of aliasing
            phase[k] += 2.0 * Pi * pf / Rate;
            double a = p.amplitude;
            if (env.decay > 0.0 && p.fade != 1.0)
                a *= std::exp(-t * (p.fade - 1.0) / env.decay);
            v += a * std::sin(phase[k]);
        }
        out[i] = v * level;
    }
    return out;
}

// Adds `what` into `into` at `at` seconds, growing `into` as needed.
void Mix(Buffer& into, const Buffer& what, double at, double gain = 1.0) {
    const std::size_t start = std::size_t(Frames(at));
    if (into.size() < start + what.size())
        into.resize(start + what.size(), 0.0);
    for (std::size_t i = 0; i < what.size(); ++i)
        into[start + i] += gain * what[i];
}

// --- The sounds ----------------------------------------------------------------------

// A letter is revealed: one bright, quick two-note chime (it plays once per letter found).
Buffer Reveal() {
    Buffer out;
    const Envelope env{0.002, 0.07, 0.04};
    Mix(out, Note(Pitch(22), 0.16, Bell, env), 0.0, 0.8);  // G6
    Mix(out, Note(Pitch(27), 0.22, Bell, env), 0.05, 1.0); // C7
    return out;
}

// Applause: many short claps, each a burst of band-passed noise, thickening quickly and
// thinning towards the end.
Buffer Applause() {
    constexpr double length = 1.6;
    Buffer out(std::size_t(Frames(length)), 0.0);
    Noise noise(0x5eed1234abcdull);
    auto density = [&](double t) { return Rise(t, 0.12) * Rise(length - t, 0.6); };
    int claps = 0;
    for (double t = 0.005; t < length - 0.05 && claps < 400;) {
        // Poisson-like gaps, shorter where the crowd is thickest (about 110 claps a second).
        const double rate = 10.0 + 100.0 * density(t);
        t += -std::log(std::max(1e-6, (noise.Next() + 1.0) / 2.0)) / rate;
        if (t >= length - 0.05)
            break;
        const double clapLength = noise.Between(0.012, 0.03);
        const double decay = noise.Between(0.003, 0.007);
        BandPass filter(noise.Between(700.0, 2200.0), noise.Between(0.8, 1.8));
        Buffer clap(std::size_t(Frames(clapLength)));
        for (std::size_t i = 0; i < clap.size(); ++i) {
            const double ct = double(i) / Rate;
            const double env =
                Rise(ct, 0.0008) * std::exp(-ct / decay) * Rise(clapLength - ct, 0.002);
            clap[i] = env * filter(noise.Next());
        }
        Mix(out, clap, t, noise.Between(0.4, 1.0) * (0.4 + 0.6 * density(t)));
        ++claps;
    }
    return out;
}

// Bankrupt: one long tone falling almost two octaves, wobbling as it sinks.
Buffer Bankrupt() {
    const Envelope env{0.02, 0.0, 0.15};
    // From about 520 Hz down by a factor of four over 1.1 s.
    return Note(Pitch(3.5), 1.1, Brass, env, std::pow(0.25, 1.0 / 1.1), 0.012);
}

// Lose a turn, or a refused key: a low, flat buzz, two voices a near semitone apart so it rasps.
Buffer LoseTurn() {
    const Envelope env{0.01, 0.0, 0.06};
    Timbre buzz;
    for (int k = 1; k <= 17; ++k)
        buzz.push_back({double(k), (k % 2 ? 1.0 : 0.5) / k});
    Buffer out;
    Mix(out, Note(G2, 0.4, buzz, env), 0.0);
    Mix(out, Note(G2 * 1.06, 0.4, buzz, env), 0.0, 0.7);
    return out;
}

// The called letter is not in the puzzle: a short falling figure of two notes.
Buffer Wrong() {
    Buffer out;
    Mix(out, Note(A4, 0.18, Reed, {0.01, 0.0, 0.04}), 0.0);
    Mix(out, Note(E4, 0.34, Reed, {0.01, 0.25, 0.1}, std::pow(0.97, 1.0 / 0.34)), 0.19);
    return out;
}

// The wheel spins: a ratchet ticking past its pegs, slowing down, over a soft whirr.
Buffer Spin() {
    constexpr double length = 1.7;
    Buffer out(std::size_t(Frames(length)), 0.0);
    Noise noise(0x77ee1ull);
    // Tick: a hard, short ping with a wooden knock under it.
    auto tick = [&](double gain) {
        Buffer t(std::size_t(Frames(0.03)));
        BandPass ping(3200.0, 6.0);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double ct = double(i) / Rate;
            const double hit = Rise(ct, 0.0005) * std::exp(-ct / 0.004);
            const double knock =
                Rise(ct, 0.001) * std::exp(-ct / 0.009) * std::sin(2 * Pi * 650 * ct);
            t[i] = gain * (2.5 * ping(noise.Next()) * hit + 0.5 * knock) * Rise(0.03 - ct, 0.003);
        }
        return t;
    };
    double gap = 0.03;
    for (double t = 0.01; t < length - 0.15; t += gap, gap *= 1.06)
        Mix(out, tick(noise.Between(0.8, 1.0)), t);
    // The whirr of the wheel, fading as it slows.
    BandPass whirr(400.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        out[i] += 0.08 * whirr(noise.Next()) * Rise(t, 0.05) * std::exp(-t / 0.5);
    }
    return out;
}

// A new puzzle: a short rising figure on the mallet.
Buffer NewPuzzle() {
    Buffer out;
    const double notes[] = {D5, E5, A5, Pitch(17)}; // D6 at the top
    for (int i = 0; i < 4; ++i)
        Mix(out, Note(notes[i], i == 3 ? 0.4 : 0.2, Mallet, {0.003, 0.12, 0.05}), 0.075 * i);
    return out;
}

// The game starts: a quick upward run on the bells, landing on a ringing chord.
Buffer Intro() {
    Buffer out;
    const double run[] = {C5, D5, E5, G5, A5};
    for (int i = 0; i < 5; ++i)
        Mix(out, Note(run[i], 0.18, Bell, {0.003, 0.08, 0.05}), 0.055 * i, 0.7);
    for (double f : {C5, E5, G5, C6})
        Mix(out, Note(f, 0.8, Bell, {0.004, 0.3, 0.25}), 0.3, 0.45);
    return out;
}

// The window closes: three soft notes stepping down and coming to rest.
Buffer Exit() {
    Buffer out;
    Mix(out, Note(G5, 0.3, Soft, {0.02, 0.2, 0.08}), 0.0);
    Mix(out, Note(E5, 0.3, Soft, {0.02, 0.2, 0.08}), 0.2);
    Mix(out, Note(C5, 0.55, Soft, {0.02, 0.25, 0.2}), 0.4);
    return out;
}

// The puzzle is solved: a brass fanfare that climbs and holds a full chord.
Buffer Fanfare() {
    Buffer out;
    const Envelope shortNote{0.015, 0.0, 0.03};
    const double pickup[] = {G4, C5, E5};
    for (int i = 0; i < 3; ++i)
        Mix(out, Note(pickup[i], 0.12, Brass, shortNote), 0.13 * i, 0.8);
    Mix(out, Note(G5, 0.32, Brass, {0.015, 0.0, 0.05}), 0.39, 0.9);
    Mix(out, Note(E5, 0.13, Brass, shortNote), 0.72, 0.8);
    for (double f : {C5, E5, G5, C6})
        Mix(out, Note(f, 1.1, Brass, {0.03, 0.9, 0.35}, 1.0, 0.004), 0.86, 0.4);
    return out;
}

// The game's own tune: a short, bright melody on the mallet over a soft bass.
Buffer Jingle() {
    Buffer out;
    constexpr double beat = 0.18;
    struct Step {
        double pitch;
        int beats;
    };
    const Step melody[] = {{A4, 1}, {C5, 1}, {F5, 2}, {E5, 1}, {D5, 1}, {C5, 2},
                           {D5, 1}, {F5, 1}, {A5, 2}, {G5, 1}, {E5, 1}, {F5, 4}};
    int at = 0;
    for (const Step& s : melody) {
        const bool last = &s == &melody[std::size(melody) - 1];
        const double length = last ? 1.0 : beat * s.beats + 0.12;
        Mix(out, Note(s.pitch, length, Mallet, {0.004, last ? 0.35 : 0.15, 0.06}), beat * at);
        at += s.beats;
    }
    const Step bass[] = {{F3, 4}, {C3, 4}, {D3, 4}, {C3, 2}, {F3, 4}};
    at = 0;
    for (const Step& s : bass) {
        const double length = beat * s.beats + (s.pitch == F3 && at > 0 ? 0.5 : 0.05);
        Mix(out, Note(s.pitch, length, Soft, {0.01, 0.4, 0.08}), beat * at, 0.45);
        at += s.beats;
    }
    return out;
}

// --- Output --------------------------------------------------------------------------

// Scales to the common peak (or lower, so that a sustained buzz is no louder than a chime),
// closes both ends, then writes 16-bit PCM mono.
bool WriteWave(const std::filesystem::path& path, Buffer samples) {
    double peak = 0.0, energy = 0.0;
    for (double s : samples) {
        peak = std::max(peak, std::abs(s));
        energy += s * s;
    }
    const double rms = samples.empty() ? 0.0 : std::sqrt(energy / double(samples.size()));
    const double gain = peak > 0.0 ? std::min(PeakLevel / peak, LoudnessCap / rms) : 0.0;
    const double edge = 0.004;
    const double length = double(samples.size()) / Rate;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / Rate;
        samples[i] *= gain * Rise(t, edge) * Rise(length - double(i + 1) / Rate, edge);
    }

    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    return quillow::WriteWave16(path, pcm, Rate);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::pair<const char*, std::function<Buffer()>> sounds[] = {
        {"intro.wav", Intro},       {"newpuzzle.wav", NewPuzzle}, {"spin.wav", Spin},
        {"bankrupt.wav", Bankrupt}, {"loseturn.wav", LoseTurn},   {"applause.wav", Applause},
        {"reveal.wav", Reveal},     {"wrong.wav", Wrong},         {"exit.wav", Exit},
        {"quillow.wav", Fanfare},   {"QUILLOW.WAV", Jingle},
    };
    for (const auto& [name, make] : sounds) {
        if (!WriteWave(folder / name, make())) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
