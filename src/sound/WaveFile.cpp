// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/WaveFile.h"

#include "sound/SdlLibrary.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace quillow {

// Each check reads only the RIFF header and chunk headers: the data chunk's length comes from its
// header, and the fmt chunk supplies the tag, channels, rate and block size.
QString WaveProblem(const QString& path, double longest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be opened");
    const qint64 fileSize = file.size();
    // Little-endian reads from the raw header bytes; u32 joins two u16 halves, low half first.
    auto u16 = [](const char* p) {
        return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8;
    };
    auto u32 = [&](const char* p) { return u16(p) | u16(p + 2) << 16; };
    const QString notAWave = QStringLiteral("not a wave file");

    char riff[12];
    if (file.read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return notAWave;
    // Holds up to 20 bytes of the fmt chunk and starts zeroed, so a 16-byte chunk reads
    // samplesPerBlock at offset 18 as zero.
    char fmt[20] = {};
    bool haveFormat = false;
    // Walk the chunks to the samples; a file of thousands of chunks is not a sound.
    for (int chunks = 0; chunks < 1000; ++chunks) {
        char head[8];
        if (file.read(head, 8) != 8)
            return notAWave;
        const qint64 size = u32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // Only the first 20 bytes are read; a chunk shorter than 16 bytes leaves haveFormat
            // false, so a following data chunk is refused.
            const qint64 got = file.read(fmt, std::min<qint64>(size, sizeof fmt));
            haveFormat = got >= 16;
            // Jumps to the next chunk from the chunk's start, padding odd sizes to even: a 17-byte
            // chunk with 17 read seeks 1 further, an 18-byte one with 20 read seeks back 2 and
            // then 18.
            if (!file.seek(file.pos() - got + size + (size & 1)))
                return notAWave;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat)
                return notAWave;
            // A header claiming more than the file holds counts only what remains, so a 4 GiB
            // claim in a 1 KiB file is judged as about 1 KiB.
            const qint64 bytes = std::min(size, std::max<qint64>(fileSize - file.pos(), 0));
            const std::uint32_t tag = u16(fmt);
            const std::uint32_t channels = u16(fmt + 2);
            const std::uint32_t rate = u32(fmt + 4);
            // At least 1 so the frame count below never divides by zero.
            const std::uint32_t blockAlign = std::max<std::uint32_t>(u16(fmt + 12), 1);
            if (rate < 8000 || rate > 192000)
                return QStringLiteral("a rate of %1 Hz (8 to 192 kHz plays)").arg(rate);
            if (channels < 1 || channels > 8)
                return QStringLiteral("%1 channels (1 to 8 play)").arg(channels);
            double frames = double(bytes / blockAlign);
            if (tag == 2 || tag == 0x11) {
                // Compressed blocks of samplesPerBlock frames each (4 bits a sample).
                const std::uint32_t perBlock = u16(fmt + 18);
                // Partial last blocks count as whole: 2050 bytes in 1024-byte blocks of 2041
                // frames gives 3 × 2041 = 6123 frames; with no per-block count, two frames per
                // byte.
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
    // Reached when 1000 chunks pass without a data chunk.
    return notAWave;
}

std::shared_ptr<std::vector<std::int16_t>> DecodeWave(const QString& path,
                                                      const SDL_AudioSpec& target) {
    const sdl::Functions* sdl = sdl::Library();
    if (!sdl)
        return nullptr;
    SDL_AudioSpec audio{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    // Passing 1 lets SDL close the file stream itself, whether or not loading succeeds.
    if (!sdl->SDL_LoadWAV_RW(sdl->SDL_RWFromFile(QFile::encodeName(path).constData(), "rb"), 1,
                             &audio, &data, &bytes))
        return nullptr;
    // Frees the loaded buffer with SDL_FreeWAV on every return below.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, sdl->SDL_FreeWAV);

    // Whole frames only: a truncated file may end mid-frame.
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(audio.format) / 8 * audio.channels;
    // Drops a trailing partial frame: 1023 bytes of 16-bit stereo (4-byte frames) become 1020.
    bytes -= frameBytes ? bytes % frameBytes : 0;
    auto samples = std::make_shared<std::vector<std::int16_t>>();
    // Already in the target format: the bytes are copied as 16-bit samples with no conversion.
    if (audio.format == target.format && audio.channels == target.channels &&
        audio.freq == target.freq) {
        samples->resize(bytes / 2);
        if (!samples->empty())
            std::memcpy(samples->data(), data, samples->size() * 2);
        return samples;
    }

    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        sdl->SDL_NewAudioStream(audio.format, audio.channels, audio.freq, target.format,
                                target.channels, target.freq),
        sdl->SDL_FreeAudioStream);
    if (!stream)
        return nullptr;
    // Reserves the source frame count scaled by the rate ratio, plus 64 spare, to limit regrowth.
    if (frameBytes && audio.freq > 0)
        samples->reserve(std::size_t(double(bytes / frameBytes) * target.freq / audio.freq) + 64);
    std::int16_t out[4096];
    // Moves converted samples out until the stream is empty; a negative count from SDL means
    // failure and makes it return false.
    auto drain = [&] {
        int got;
        while ((got = sdl->SDL_AudioStreamGet(stream.get(), out, sizeof out)) > 0)
            samples->insert(samples->end(), out, out + got / 2);
        return got == 0;
    };
    // 4096 source frames per Put keep the stream's internal buffer bounded.
    const Uint32 piece = std::max<Uint32>(frameBytes, 1) * 4096;
    for (Uint32 at = 0; at < bytes; at += piece) {
        if (sdl->SDL_AudioStreamPut(stream.get(), data + at, int(std::min(piece, bytes - at))) !=
                0 ||
            !drain())
            return nullptr;
    }
    // Flush releases the samples the converter still holds back, then they are drained too.
    if (sdl->SDL_AudioStreamFlush(stream.get()) != 0 || !drain())
        return nullptr;
    return samples;
}

} // namespace quillow
