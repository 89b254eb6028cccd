// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds the build synthesizes into the program's folder: all there, playable, short
// enough to keep the game moving, free of clicks and at a comfortable level.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Wave {
    SDL_AudioSpec audio{};
    std::vector<std::int16_t> samples;
    double Seconds() const { return double(samples.size()) / audio.freq; }
};

bool Load(const QString& name, Wave& wave) {
    const QByteArray path = QFile::encodeName(QStringLiteral(QUILLOW_SOUND_DIR "/") + name);
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.constData(), &wave.audio, &data, &bytes))
        return false;
    wave.samples.resize(bytes / 2);
    std::memcpy(wave.samples.data(), data, wave.samples.size() * 2);
    SDL_FreeWAV(data);
    return true;
}

// Sign changes per second: a rough measure of pitch and brightness.
double Crossings(const std::int16_t* s, std::size_t n, int rate) {
    int count = 0;
    for (std::size_t i = 1; i < n; ++i)
        count += (s[i - 1] < 0) != (s[i] < 0);
    return count * double(rate) / double(n);
}

TEST(SynthesizedSounds, EverySoundIsShortCleanAndComfortablyLoud) {
    const struct {
        const char* name;
        double maxSeconds;
    } sounds[] = {
        {"intro.wav", 2.0},    {"newpuzzle.wav", 1.0}, {"spin.wav", 2.0},    {"bankrupt.wav", 1.5},
        {"loseturn.wav", 1.0}, {"applause.wav", 2.0},  {"reveal.wav", 0.4},  {"wrong.wav", 1.0},
        {"exit.wav", 1.5},     {"quillow.wav", 3.0},   {"QUILLOW.WAV", 5.0},
    };
    for (const auto& [name, maxSeconds] : sounds) {
        SCOPED_TRACE(name);
        Wave w;
        ASSERT_TRUE(Load(name, w)) << SDL_GetError();
        EXPECT_EQ(w.audio.format, AUDIO_S16LSB);
        EXPECT_EQ(w.audio.channels, 1);
        EXPECT_TRUE(w.audio.freq == 22050 || w.audio.freq == 44100) << w.audio.freq;
        EXPECT_GT(w.Seconds(), 0.1);
        EXPECT_LE(w.Seconds(), maxSeconds);

        // No click: the first and last millisecond rise from and fall to silence.
        const std::size_t edge = std::size_t(w.audio.freq / 1000);
        ASSERT_GT(w.samples.size(), 4 * edge);
        EXPECT_LE(std::abs(w.samples.front()), 64);
        EXPECT_LE(std::abs(w.samples.back()), 64);
        int peak = 0, edgePeak = 0;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
            const int a = std::abs(int(w.samples[i]));
            peak = std::max(peak, a);
            if (i < edge || i >= w.samples.size() - edge)
                edgePeak = std::max(edgePeak, a);
        }
        // Loud enough to hear beside speech, never near full scale.
        EXPECT_GT(peak, 32767 / 10);
        EXPECT_LT(peak, 32767 * 6 / 10);
        EXPECT_LT(edgePeak, peak / 4);
    }
}

TEST(SynthesizedSounds, TheEventsSoundLikeThemselves) {
    auto load = [](const char* name) {
        Wave w;
        EXPECT_TRUE(Load(name, w)) << name << ": " << SDL_GetError();
        return w;
    };
    const Wave bankrupt = load("bankrupt.wav"), buzz = load("loseturn.wav"),
               chime = load("reveal.wav"), jingle = load("QUILLOW.WAV"),
               fanfare = load("quillow.wav");
    ASSERT_FALSE(bankrupt.samples.empty() || buzz.samples.empty() || chime.samples.empty());

    // Bankrupt falls: its second half is much lower than its first.
    const std::size_t half = bankrupt.samples.size() / 2;
    EXPECT_GT(Crossings(bankrupt.samples.data(), half, bankrupt.audio.freq),
              1.5 * Crossings(bankrupt.samples.data() + half, half, bankrupt.audio.freq));
    // The refusal buzz is low, the revealed letter's chime bright.
    EXPECT_LT(Crossings(buzz.samples.data(), buzz.samples.size(), buzz.audio.freq), 600);
    EXPECT_GT(Crossings(chime.samples.data(), chime.samples.size(), chime.audio.freq), 1200);
    // The jingle and the winning fanfare are two different sounds, despite the names.
    EXPECT_NE(jingle.samples, fanfare.samples);
}

} // namespace
