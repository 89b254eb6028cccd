// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real sound device: SDL2's audio subsystem alone, no SDL window. One callback device,
// opened at the first sound, plays one sound at a time; the wave files are decoded once,
// converted to the device's format and kept for the run. When nothing has played for a
// while the device is closed, so that a game waiting for its player costs nothing; the
// next sound opens it again.

#include "sound/SdlLibrary.h"
#include "sound/modSound.h"

#include <QHash>
#include <QString>

#include <SDL_audio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillow {

class SdlSoundDevice : public ISoundDevice {
public:
    using Clock = std::chrono::steady_clock;

    // The format every sound is converted to and the device is opened with.
    static constexpr int Frequency = 44100;
    static constexpr int BufferFrames = 1024;
    // A wave file that would play longer than this plays as the default sound: the game's
    // sounds last seconds, and converting hours of samples would cost gigabytes.
    static constexpr double LongestSoundSeconds = 300;

    // programFolder: where bare names are looked for after the current folder.
    explicit SdlSoundDevice(QString programFolder);
    ~SdlSoundDevice() override;
    SdlSoundDevice(const SdlSoundDevice&) = delete;
    SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

    void Play(const QString& fileName, int flags) override;
    // Starts opening the device on a thread of its own and returns at once: the library
    // loads and the device opens while the game builds its windows, and the first sound
    // finds it ready (it waits for the opening if it comes sooner).
    void OpenAside();

    // True once an audio device has been opened; false before the first sound and when
    // the machine has none (the game is then silent but keeps its pace).
    bool HasDevice() const { return hadDevice_; }
    // Whether the device is open now (it is closed while the game is idle).
    bool IsOpen() const;
    // How long the device stays open after the last sound has ended.
    void SetIdleClose(Clock::duration after);
    // How long one device buffer lasts.
    static constexpr double BufferSeconds() { return double(BufferFrames) / Frequency; }

    // When the latest sound was asked for and when its first sample went to the device
    // (unset until then). For measuring the start latency.
    struct StartTiming {
        Clock::time_point requested;
        Clock::time_point firstSample;
    };
    StartTiming LastStart() const;

private:
    // Samples in the device's format: signed 16-bit, mono, Frequency.
    using Samples = std::vector<std::int16_t>;

    // ticket: a background sound decoded aside, played only if no sound was asked for since.
    void PlayOrThrow(const QString& fileName, int flags, std::uint64_t ticket = 0);
    bool PlayAside(const QString& fileName);
    void OpenDevice();
    void CloseDevice();
    void CloseWhenIdle();
    QString Resolve(const QString& fileName) const;
    std::shared_ptr<const Samples> Load(const QString& fileName);
    std::shared_ptr<const Samples> Decoded(const QString& path);
    static void Callback(void* self, Uint8* stream, int len);
    void Fill(std::int16_t* out, int frames);

    QString programFolder_;
    // Held by the caller of Play while it opens or uses the device, and by the closer
    // while it closes it.
    std::mutex openMutex_;
    bool tried_ = false;                  // SDL is loaded and its hints are set, or it cannot be
    const sdl::Functions* sdl_ = nullptr; // SDL, once loaded
    bool noDevice_ = false;               // the machine has no device: never tried again
    bool hadDevice_ = false;              // a device was opened
    std::thread closer_;
    std::thread opener_;      // opens the device for the first sound, see OpenAside
    std::thread decoder_;     // decodes a background sound away from the caller's thread
    std::uint64_t asked_ = 0; // numbers each sound asked for
    QHash<QString, std::shared_ptr<const Samples>> cache_; // by resolved path
    std::shared_ptr<const Samples> defaultSound_;

    // Shared with the audio callback.
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::condition_variable changed_; // wakes the closer
    SDL_AudioDeviceID device_ = 0;    // 0 while closed
    Clock::time_point idleSince_;     // when the last sound ended or was cut off
    Clock::duration idleClose_ = std::chrono::seconds(2);
    bool stopping_ = false;
    std::shared_ptr<const Samples> playing_; // null when nothing plays
    std::size_t position_ = 0;               // next sample of playing_ to hand over
    std::uint64_t playingId_ = 0;            // numbers each sound started
    std::uint64_t finishedId_ = 0;           // the last sound handed over to its end
    StartTiming start_;
};

// The device the program installs with SetSoundDevice, already opening (OpenAside).
std::unique_ptr<ISoundDevice> MakeSdlSoundDevice(QString programFolder);

} // namespace quillow
