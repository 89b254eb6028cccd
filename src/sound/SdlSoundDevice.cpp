#include "sound/SdlSoundDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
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

// Decodes a wave file into the device's format; null when it cannot be read or decoded.
std::shared_ptr<std::vector<std::int16_t>> Decode(const QString& path) {
    SDL_AudioSpec audio{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &audio, &data, &bytes))
        return nullptr;

    const SDL_AudioSpec target = DeviceFormat();
    SDL_AudioCVT cvt{};
    const int built = SDL_BuildAudioCVT(&cvt, audio.format, audio.channels, audio.freq,
                                        target.format, target.channels, target.freq);
    if (built < 0) {
        SDL_FreeWAV(data);
        return nullptr;
    }
    // Whole frames only: a truncated file may end mid-frame.
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(audio.format) / 8 * audio.channels;
    bytes -= frameBytes ? bytes % frameBytes : 0;
    std::vector<Uint8> work(std::size_t(bytes) * std::max(1, cvt.len_mult));
    if (bytes)
        std::memcpy(work.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = int(bytes);
    cvt.len_cvt = int(bytes);
    if (built == 1 && bytes && SDL_ConvertAudio(&cvt) < 0)
        return nullptr;

    auto samples = std::make_shared<std::vector<std::int16_t>>(std::size_t(cvt.len_cvt) / 2);
    if (!samples->empty())
        std::memcpy(samples->data(), work.data(), samples->size() * 2);
    return samples;
}

} // namespace

SdlSoundDevice::SdlSoundDevice(QString programFolder)
    : programFolder_(std::move(programFolder)),
      defaultSound_(std::make_shared<const Samples>(DefaultBeep())) {}

SdlSoundDevice::~SdlSoundDevice() {
    if (device_)
        SDL_CloseAudioDevice(device_); // waits for the callback to finish
    if (subsystemUp_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<ISoundDevice> MakeSdlSoundDevice(QString programFolder) {
    return std::make_unique<SdlSoundDevice>(std::move(programFolder));
}

void SdlSoundDevice::OpenOnce() {
    if (opened_)
        return;
    opened_ = true;
    // The game handles its own signals; SDL must not install any.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quillow");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game sounds");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning("Quillow: no sound (%s); the game goes on silently", SDL_GetError());
        return;
    }
    subsystemUp_ = true;
    SDL_AudioSpec wanted = DeviceFormat();
    wanted.callback = &SdlSoundDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the hardware's format itself if it must.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        qWarning("Quillow: no sound device (%s); the game goes on silently", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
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
    std::shared_ptr<const Samples> sound = Decode(key);
    if (!sound) {
        qWarning("Quillow: cannot play %s: %s", qUtf8Printable(key), SDL_GetError());
        sound = defaultSound_;
    }
    cache_.insert(key, sound);
    return sound;
}

void SdlSoundDevice::Play(const QString& fileName, int flags) {
    OpenOnce();
    const std::shared_ptr<const Samples> sound = Load(fileName);
    const bool wait = !(flags & SND_ASYNC);
    const Clock::duration length = Length(sound->size());

    if (!device_) {
        // Silent, but the game keeps its pace.
        if (wait)
            std::this_thread::sleep_for(length);
        return;
    }

    std::unique_lock lock(mutex_);
    // A new sound cuts off whatever still plays.
    playing_ = sound->empty() ? nullptr : sound;
    position_ = 0;
    const std::uint64_t id = ++playingId_;
    start_ = {Clock::now(), {}};
    if (!wait || !playing_)
        return;

    // Sleep until the callback has handed over the last sample. The deadline only guards
    // against a device that stopped calling back; normally the callback wakes us.
    const Clock::duration buffer =
        duration_cast<Clock::duration>(duration<double>(BufferSeconds()));
    const Clock::time_point deadline = Clock::now() + length + 4 * buffer + std::chrono::seconds(1);
    const bool done =
        finished_.wait_until(lock, deadline, [&] { return finishedId_ >= id || playingId_ != id; });
    if (!done) {
        playing_ = nullptr;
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
                ended = true;
            }
        }
    }
    if (ended)
        finished_.notify_all();
    std::memset(out + written, 0, (std::size_t(frames) - written) * sizeof(std::int16_t));
}

} // namespace quillow
