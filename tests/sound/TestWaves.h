// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tiny wave files for the sound tests and benchmarks: every sample holds one value, so
// the samples that reach the device tell which sound they came from.

#include "WaveFile.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillow::testing {

// Writes a 16-bit PCM mono wave file of `frames` samples, each equal to `value`.
inline bool WriteConstantWave(const QString& path, std::int16_t value, int frames,
                              int rate = 44100) {
    return WriteWave16(QFile::encodeName(path).toStdString(),
                       std::vector<std::int16_t>(std::size_t(frames), value), std::uint32_t(rate));
}

} // namespace quillow::testing
