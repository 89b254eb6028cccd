// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's sound effects: one call plays one wave file, waiting for its end or in
// the background. SoundEnabled gates every sound.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillow {

// The platform's simple sound call. flags: SND_ASYNC (1) returns at once, 0 waits until
// the sound has played. A file that cannot be played is replaced by a short default
// sound; a new sound cuts off one still playing in the background.
class ISoundDevice {
public:
    static constexpr int SND_SYNC = 0;
    static constexpr int SND_ASYNC = 1;
    virtual ~ISoundDevice() = default;
    virtual void Play(const QString& fileName, int flags) = 0;
};

// The device PlaySound uses. The program installs the real one; tests install doubles.
ISoundDevice& SoundDevice();
void SetSoundDevice(std::unique_ptr<ISoundDevice> device);

namespace modSound {

// 16-bit boolean: false until the main window loads; never cleared.
extern std::int16_t SoundEnabled;

// FileName is a bare name (looked up in the current folder, then the program's folder)
// or a full path. Async is a 16-bit boolean: only true (-1) plays in the background.
void PlaySound(const QString& FileName, std::int16_t Async);

// Runs just before a sound that the game waits for: what the game said so far is let out
// first, to be heard while the sound plays (the windows install it).
void SetBeforeWaiting(std::function<void()> hook);

} // namespace modSound
} // namespace quillow
