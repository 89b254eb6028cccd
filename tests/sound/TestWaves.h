#pragma once
// Tiny wave files for the sound tests and benchmarks: every sample holds one value, so
// the samples that reach the device tell which sound they came from.

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillow::testing {

// Writes a 16-bit PCM mono wave file of `frames` samples, each equal to `value`.
inline bool WriteConstantWave(const QString& path, std::int16_t value, int frames,
                              int rate = 44100) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        file.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        file.write(b, 2);
    };
    const std::uint32_t dataBytes = std::uint32_t(frames) * 2;
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate) * 2);
    u16(2);
    u16(16);
    file.write("data", 4);
    u32(dataBytes);
    const std::vector<std::int16_t> samples(std::size_t(frames), value);
    for (std::int16_t s : samples)
        u16(std::uint16_t(s));
    return file.error() == QFile::NoError;
}

} // namespace quillow::testing
