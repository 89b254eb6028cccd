// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSoundDevice.h"

#include "game/Warn.h"
#include "sound/SdlLibrary.h"
#include "sound/WaveFile.h"

#include <QDir>
#include <QFileInfo>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <pthread.h>
#include <thread>

namespace quillow {

namespace {

using std::chrono::duration;
using std::chrono::duration_cast;

SDL_AudioSpec DeviceFormat() {
    SDL_AudioSpec audio{};
    audio.freq = SdlSoundDevice::Frequency;
    audio.format = AUDIO_S16SYS;
    audio.channels = 1;
    audio.samples = SdlSoundDevice::BufferFrames;
    return audio;
}

SdlSoundDevice::Clock::duration Length(std::size_t frames) {
    return duration_cast<SdlSoundDevice::Clock::duration>(
        duration<double>(double(frames) / SdlSoundDevice::Frequency));
}

// The audio library prints its complaints to the terminal, several lines when SDL tries
// a machine without a sound card; the game says so itself, in one line.
void QuietAudioErrors(const char*, int, const char*, int, const char*, ...) {}

// Played instead of a file that is missing or cannot be decoded, so the player still hears
// that something happened: a soft two-tone beep of 150 ms, high then low.
std::vector<std::int16_t> DefaultBeep() {
    constexpr int rate = SdlSoundDevice::Frequency;
    constexpr int half = rate * 75 / 1000;
    constexpr int fade = rate * 8 / 1000;
    std::vector<std::int16_t> out(2 * half);
    double phase = 0.0;
    for (int i = 0; i < 2 * half; ++i) {
        const double pitch = i < half ? 880.0 : 660.0;
        phase += 2.0 * std::numbers::pi * pitch / rate;
        const int inTone = i % half;
        const double edge =
            std::min({1.0, double(inTone) / fade, double(half - 1 - inTone) / fade});
        out[i] = std::int16_t(std::lround(0.3 * 32767.0 * edge * std::sin(phase)));
    }
    return out;
}

} // namespace

SdlSoundDevice::SdlSoundDevice(QString programFolder)
    : programFolder_(std::move(programFolder)),
      defaultSound_(std::make_shared<const Samples>(DefaultBeep())) {}

SdlSoundDevice::~SdlSoundDevice() {
    if (opener_.joinable())
        opener_.join();
    if (decoder_.joinable())
        decoder_.join();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (closer_.joinable())
        closer_.join();
    CloseDevice();
}

std::unique_ptr<ISoundDevice> MakeSdlSoundDevice(QString programFolder) {
    auto device = std::make_unique<SdlSoundDevice>(std::move(programFolder));
    device->OpenAside();
    return device;
}

void SdlSoundDevice::OpenAside() {
    std::lock_guard open(openMutex_);
    if (opener_.joinable() || tried_)
        return;
    opener_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "SoundOpener");
        std::lock_guard open(openMutex_);
        OpenDevice();
        // Opened for a sound that is yet to come: idle from now.
        std::lock_guard lock(mutex_);
        idleSince_ = Clock::now();
    });
}

void SdlSoundDevice::SetIdleClose(Clock::duration after) {
    std::lock_guard lock(mutex_);
    idleClose_ = after;
    changed_.notify_all();
}

bool SdlSoundDevice::IsOpen() const {
    std::lock_guard lock(mutex_);
    return device_ != 0;
}

// Opens the device for a sound, the first time and again after it was closed for being
// idle. A machine without one is found out once; the game is then silent for the run.
void SdlSoundDevice::OpenDevice() {
    if (device_ || noDevice_)
        return;
    if (!tried_) {
        tried_ = true;
        std::string why;
        sdl_ = sdl::Library(&why);
        if (!sdl_) {
            qWarning("quillow: no sound (%s); the game goes on silently", why.c_str());
            noDevice_ = true;
            return;
        }
        // The game handles its own signals; SDL must not install any.
        sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl_->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quillow");
        sdl_->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game sounds");
        snd_lib_error_set_handler(QuietAudioErrors);
    }
    if (sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning("quillow: no sound (%s); the game goes on silently", sdl_->SDL_GetError());
        noDevice_ = true;
        return;
    }
    SDL_AudioSpec wanted = DeviceFormat();
    wanted.callback = &SdlSoundDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the hardware's format itself if it must.
    const SDL_AudioDeviceID device = sdl_->SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        qWarning("quillow: no sound device (%s); the game goes on silently", sdl_->SDL_GetError());
        sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        noDevice_ = true;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        device_ = device;
        hadDevice_ = true;
    }
    sdl_->SDL_PauseAudioDevice(device, 0);
    if (!closer_.joinable())
        closer_ = std::thread([this] { CloseWhenIdle(); });
}

void SdlSoundDevice::CloseDevice() {
    // Only the thread that holds openMutex_ (or the destructor) changes device_.
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard lock(mutex_);
        device = device_;
    }
    if (!device)
        return;
    sdl_->SDL_CloseAudioDevice(device); // waits for the callback to finish
    // The audio subsystem goes too: some drivers keep a thread of their own awake.
    sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(mutex_);
    device_ = 0;
}

// The closer's thread: once nothing has played for idleClose_, the device is closed, so
// that a game waiting for its player makes no wake-ups at all. It sleeps until a sound
// ends, and sleeps without end while the device is closed.
void SdlSoundDevice::CloseWhenIdle() {
    pthread_setname_np(pthread_self(), "SoundCloser");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!device_ || playing_) {
            changed_.wait(lock);
            continue;
        }
        const Clock::time_point due = idleSince_ + idleClose_;
        if (Clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        // Close it, unless a sound has come meanwhile (Play holds openMutex_ while it
        // uses the device).
        lock.unlock();
        {
            std::lock_guard open(openMutex_);
            std::unique_lock check(mutex_);
            const bool idle =
                !stopping_ && device_ && !playing_ && Clock::now() >= idleSince_ + idleClose_;
            check.unlock();
            if (idle)
                CloseDevice();
        }
        lock.lock();
    }
}

QString SdlSoundDevice::Resolve(const QString& fileName) const {
    if (fileName.contains(u'/'))
        return fileName;
    // A bare name: the current folder first, then the program's folder.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        return QDir::current().absoluteFilePath(fileName);
    return programFolder_ + u'/' + fileName;
}

std::shared_ptr<const SdlSoundDevice::Samples> SdlSoundDevice::Load(const QString& fileName) {
    const QFileInfo file(Resolve(fileName));
    if (!file.isFile())
        return defaultSound_; // not cached: the file may still turn up
    const QString key = file.absoluteFilePath();
    if (auto found = cache_.constFind(key); found != cache_.constEnd())
        return *found;
    const std::shared_ptr<const Samples> sound = Decoded(key);
    cache_.insert(key, sound);
    return sound;
}

// The file's samples, or the default sound (with one warning) when it cannot be played.
// Touches nothing of the device: it may run on any thread.
std::shared_ptr<const SdlSoundDevice::Samples> SdlSoundDevice::Decoded(const QString& path) {
    if (!sdl::Library())
        return defaultSound_; // silent for the run, as said when the device was opened
    std::shared_ptr<const Samples> sound;
    // Only a sound the game could need is decoded: a wild rate or length would cost memory
    // and time out of all proportion (a long file of 8 kHz samples grows 11-fold).
    if (const QString problem = WaveProblem(path, LongestSoundSeconds); !problem.isEmpty()) {
        qWarning("quillow: cannot play %s (%s); the default sound plays instead",
                 qUtf8Printable(Printable(path)), qUtf8Printable(problem));
        sound = defaultSound_;
    } else {
        try {
            sound = DecodeWave(path, DeviceFormat());
            if (!sound)
                qWarning("quillow: cannot play %s; the default sound plays instead",
                         qUtf8Printable(Printable(path)));
        } catch (const std::bad_alloc&) {
            qWarning("quillow: not enough memory to play %s", qUtf8Printable(Printable(path)));
        }
        if (!sound)
            sound = defaultSound_;
    }
    return sound;
}

// A background sound not decoded yet is decoded on a thread of its own and starts once
// ready, unless another sound was asked for meanwhile: the caller goes on at once. The
// device is opened here, as for any sound.
bool SdlSoundDevice::PlayAside(const QString& fileName) {
    std::unique_lock open(openMutex_);
    const QFileInfo file(Resolve(fileName));
    if (!file.isFile() || cache_.contains(file.absoluteFilePath()))
        return false;
    OpenDevice();
    const std::uint64_t ticket = ++asked_;
    open.unlock();
    if (decoder_.joinable())
        decoder_.join(); // the one before, bounded by the checks of its header
    decoder_ = std::thread([this, fileName, key = file.absoluteFilePath(), ticket] {
        try {
            const std::shared_ptr<const Samples> sound = Decoded(key);
            {
                std::lock_guard lock(openMutex_);
                cache_.insert(key, sound);
            }
            PlayOrThrow(fileName, SND_ASYNC, ticket);
        } catch (const std::exception& e) {
            qWarning("quillow: cannot play %s: %s", qUtf8Printable(Printable(fileName)), e.what());
        }
    });
    return true;
}

void SdlSoundDevice::Play(const QString& fileName, int flags) {
    // Whatever goes wrong with a sound, the game goes on without it.
    try {
        if ((flags & SND_ASYNC) && PlayAside(fileName))
            return;
        PlayOrThrow(fileName, flags);
    } catch (const std::exception& e) {
        qWarning("quillow: cannot play %s: %s", qUtf8Printable(Printable(fileName)), e.what());
    }
}

void SdlSoundDevice::PlayOrThrow(const QString& fileName, int flags, std::uint64_t ticket) {
    std::unique_lock open(openMutex_);
    if (ticket != 0 && ticket != asked_)
        return; // a later sound has the device
    if (ticket == 0)
        ++asked_;
    OpenDevice();
    const std::shared_ptr<const Samples> sound = Load(fileName);
    const bool wait = !(flags & SND_ASYNC);
    const Clock::duration length = Length(sound->size());

    std::unique_lock lock(mutex_);
    if (!device_) {
        lock.unlock();
        open.unlock();
        // Silent, but the game keeps its pace.
        if (wait)
            std::this_thread::sleep_for(length);
        return;
    }

    // A new sound cuts off whatever still plays.
    playing_ = sound->empty() ? nullptr : sound;
    position_ = 0;
    const std::uint64_t id = ++playingId_;
    start_ = {Clock::now(), {}};
    idleSince_ = start_.requested;
    changed_.notify_all();
    if (!wait || !playing_)
        return;
    open.unlock(); // the device stays open while the sound plays

    // Sleep until the callback has handed over the last sample. The deadline only guards
    // against a device that stopped calling back; normally the callback wakes us.
    const Clock::duration buffer =
        duration_cast<Clock::duration>(duration<double>(BufferSeconds()));
    const Clock::time_point deadline = Clock::now() + length + 4 * buffer + std::chrono::seconds(1);
    const bool done =
        finished_.wait_until(lock, deadline, [&] { return finishedId_ >= id || playingId_ != id; });
    if (!done) {
        playing_ = nullptr;
        idleSince_ = Clock::now();
        changed_.notify_all();
        return;
    }
    lock.unlock();
    // The last buffer handed over still has to drain through the device.
    std::this_thread::sleep_for(buffer);
}

SdlSoundDevice::StartTiming SdlSoundDevice::LastStart() const {
    std::lock_guard lock(mutex_);
    return start_;
}

void SdlSoundDevice::Callback(void* self, Uint8* stream, int len) {
    static_cast<SdlSoundDevice*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                             len / int(sizeof(std::int16_t)));
}

void SdlSoundDevice::Fill(std::int16_t* out, int frames) {
    std::size_t written = 0;
    bool ended = false;
    {
        std::lock_guard lock(mutex_);
        if (playing_) {
            if (position_ == 0)
                start_.firstSample = Clock::now();
            written = std::min(std::size_t(frames), playing_->size() - position_);
            std::memcpy(out, playing_->data() + position_, written * sizeof(std::int16_t));
            position_ += written;
            if (position_ == playing_->size()) {
                playing_ = nullptr;
                finishedId_ = playingId_;
                idleSince_ = Clock::now();
                ended = true;
            }
        }
    }
    if (ended) {
        finished_.notify_all();
        changed_.notify_all();
    }
    std::memset(out + written, 0, (std::size_t(frames) - written) * sizeof(std::int16_t));
}

} // namespace quillow
