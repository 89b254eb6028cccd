// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSoundDevice.h"

#include "game/Warn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SDL.h>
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

// Five minutes of CD-quality stereo fit; the game's own sounds are a few seconds long.
constexpr qint64 MostWaveBytes = 64 << 20;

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

// Why a wave file is not a sound the game plays, from its header alone (nothing of its
// samples is read or allocated for it), or empty when it is: a rate from 8 to 192 kHz,
// 1 to 8 channels, no longer than `longest` seconds and no more than MostWaveBytes of
// samples. The length of the data is taken as no more than the file holds.
QString WaveProblem(const QString& path, double longest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be opened");
    const qint64 fileSize = file.size();
    auto u16 = [](const char* p) {
        return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8;
    };
    auto u32 = [&](const char* p) { return u16(p) | u16(p + 2) << 16; };
    const QString notAWave = QStringLiteral("not a wave file");

    char riff[12];
    if (file.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return notAWave;
    char fmt[20] = {};
    bool haveFormat = false;
    // Walk the chunks to the samples; a file of thousands of chunks is not a sound.
    for (int chunks = 0; chunks < 1000; ++chunks) {
        char head[8];
        if (file.read(head, 8) != 8)
            return notAWave;
        const qint64 size = u32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            const qint64 got = file.read(fmt, std::min<qint64>(size, sizeof fmt));
            haveFormat = got >= 16;
            if (!file.seek(file.pos() - got + size + (size & 1)))
                return notAWave;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat)
                return notAWave;
            const qint64 bytes = std::min(size, std::max<qint64>(fileSize - file.pos(), 0));
            const std::uint32_t tag = u16(fmt);
            const std::uint32_t channels = u16(fmt + 2);
            const std::uint32_t rate = u32(fmt + 4);
            const std::uint32_t blockAlign = std::max<std::uint32_t>(u16(fmt + 12), 1);
            if (rate < 8000 || rate > 192000)
                return QStringLiteral("a rate of %1 Hz (8 to 192 kHz plays)").arg(rate);
            if (channels < 1 || channels > 8)
                return QStringLiteral("%1 channels (1 to 8 play)").arg(channels);
            double frames = double(bytes / blockAlign);
            if (tag == 2 || tag == 0x11) {
                // Compressed blocks of samplesPerBlock frames each (4 bits a sample).
                const std::uint32_t perBlock = u16(fmt + 18);
                frames = perBlock ? double((bytes + blockAlign - 1) / blockAlign) * perBlock
                                  : double(bytes) * 2;
            }
            if (frames / rate > longest)
                return QStringLiteral("plays longer than %1 minutes").arg(int(longest / 60));
            if (bytes > MostWaveBytes)
                return QStringLiteral("more than %1 MiB of samples").arg(MostWaveBytes >> 20);
            return {};
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return notAWave;
        }
    }
    return notAWave;
}

// Decodes a wave file into the device's format; null when it cannot be read or decoded.
// The conversion runs through a stream in bounded pieces, so it needs the file's samples
// and the result, and little besides.
std::shared_ptr<std::vector<std::int16_t>> Decode(const QString& path) {
    SDL_AudioSpec audio{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(QFile::encodeName(path).constData(), &audio, &data, &bytes))
        return nullptr;
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);

    const SDL_AudioSpec target = DeviceFormat();
    // Whole frames only: a truncated file may end mid-frame.
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(audio.format) / 8 * audio.channels;
    bytes -= frameBytes ? bytes % frameBytes : 0;
    auto samples = std::make_shared<std::vector<std::int16_t>>();
    if (audio.format == target.format && audio.channels == target.channels &&
        audio.freq == target.freq) {
        samples->resize(bytes / 2);
        if (!samples->empty())
            std::memcpy(samples->data(), data, samples->size() * 2);
        return samples;
    }

    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        SDL_NewAudioStream(audio.format, audio.channels, audio.freq, target.format, target.channels,
                           target.freq),
        SDL_FreeAudioStream);
    if (!stream)
        return nullptr;
    if (frameBytes && audio.freq > 0)
        samples->reserve(std::size_t(double(bytes / frameBytes) * target.freq / audio.freq) + 64);
    std::int16_t out[4096];
    auto drain = [&] {
        int got;
        while ((got = SDL_AudioStreamGet(stream.get(), out, sizeof out)) > 0)
            samples->insert(samples->end(), out, out + got / 2);
        return got == 0;
    };
    const Uint32 piece = std::max<Uint32>(frameBytes, 1) * 4096;
    for (Uint32 at = 0; at < bytes; at += piece) {
        if (SDL_AudioStreamPut(stream.get(), data + at, int(std::min(piece, bytes - at))) != 0 ||
            !drain())
            return nullptr;
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0 || !drain())
        return nullptr;
    return samples;
}

} // namespace

SdlSoundDevice::SdlSoundDevice(QString programFolder)
    : programFolder_(std::move(programFolder)),
      defaultSound_(std::make_shared<const Samples>(DefaultBeep())) {}

SdlSoundDevice::~SdlSoundDevice() {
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
    return std::make_unique<SdlSoundDevice>(std::move(programFolder));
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
        // The game handles its own signals; SDL must not install any.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quillow");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game sounds");
        snd_lib_error_set_handler(QuietAudioErrors);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qWarning("quillow: no sound (%s); the game goes on silently", SDL_GetError());
        noDevice_ = true;
        return;
    }
    SDL_AudioSpec wanted = DeviceFormat();
    wanted.callback = &SdlSoundDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the hardware's format itself if it must.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        qWarning("quillow: no sound device (%s); the game goes on silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        noDevice_ = true;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        device_ = device;
        hadDevice_ = true;
    }
    SDL_PauseAudioDevice(device, 0);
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
    SDL_CloseAudioDevice(device); // waits for the callback to finish
    // The audio subsystem goes too: some drivers keep a thread of their own awake.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    std::shared_ptr<const Samples> sound;
    // Only a sound the game could need is decoded: a wild rate or length would cost memory
    // and time out of all proportion (a long file of 8 kHz samples grows 11-fold).
    if (const QString problem = WaveProblem(path, LongestSoundSeconds); !problem.isEmpty()) {
        qWarning("quillow: cannot play %s (%s); the default sound plays instead",
                 qUtf8Printable(Printable(path)), qUtf8Printable(problem));
        sound = defaultSound_;
    } else {
        try {
            sound = Decode(path);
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
