// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's wave files: whether one is a sound the game plays, judged from its header
// before anything of it is decoded, and its decoding into the sound device's format.
// Neither touches the device: both may run on any thread.

#include <QString>

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillow {

// Five minutes of CD-quality stereo fit; the game's own sounds are a few seconds long.
inline constexpr qint64 MostWaveBytes = 64 << 20;

// Why a wave file is not a sound the game plays, from its header alone (nothing of its
// samples is read or allocated for it), or empty when it is: a rate from 8 to 192 kHz,
// 1 to 8 channels, no longer than `longest` seconds and no more than MostWaveBytes of
// samples. The length of the data is taken as no more than the file holds.
QString WaveProblem(const QString& path, double longest);

// Decodes a wave file into `target`'s format (signed 16-bit samples); null when it cannot
// be read or decoded. The conversion runs through a stream in bounded pieces, so it needs
// the file's samples and the result, and little besides.
std::shared_ptr<std::vector<std::int16_t>> DecodeWave(const QString& path,
                                                      const SDL_AudioSpec& target);

} // namespace quillow
