// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes 16-bit PCM mono wave files: the synthesizer's output, and the tiny files the
// sound tests and benchmarks play.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quillow {

inline bool WriteWave16(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                        std::uint32_t rate) {
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        file.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        file.write(b, 2);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per frame
    u16(16);       // bits per sample
    file.write("data", 4);
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return bool(file);
}

} // namespace quillow
