// SPDX-License-Identifier: GPL-3.0-or-later
// The self-voicing voice: espeak-ng in this process.
//
// espeak-ng keeps its state in globals, so the process has one voice thread that makes
// every espeak call; the voice objects handed out by MakeEspeakVoice only pass work to
// it. A queued text (flags 17) is only handed over: the caller never waits. espeak-ng
// plays the audio itself (AUDIO_OUTPUT_PLAYBACK) from its own queue, so queued speech
// goes on while the game runs.
//
// An error on one text drops that text and is reported; the voice stays in service. When
// espeak-ng's own queue is full, the text waits for room (bounded) rather than being
// dropped. With no audio device the voice says so once, in one line, and then makes its
// texts silently (nothing prints per text).
//
// The library is loaded only when the voice is first needed: it is the fallback for a
// missing speech server, and it brings audio libraries of its own (four shared objects
// that nothing else of the game loads) that a game speaking through the server never
// uses. A missing library is said once, in one line, and the voice is then missing like
// any other.

#include "speech/SpeechEngines.h"

#include "game/Warn.h"

#include <alsa/asoundlib.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace quillow {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a caller waits for the voice thread to answer: quick questions, and a text
// spoken to its end (flags 16).
constexpr auto QuickAnswer = 2s;
constexpr auto SpokenToEnd = 60s;
// How long a text waits for room in espeak-ng's full queue before it is dropped.
constexpr auto RoomWait = 30s;

// The library as the package installs it, and the few of its functions the voice calls.
constexpr const char* EspeakLibraryName = "libespeak-ng.so.1";
#define QUILLOW_ESPEAK_FUNCTIONS(X)                                                                \
    X(espeak_ng_InitializePath)                                                                    \
    X(espeak_ng_Initialize)                                                                        \
    X(espeak_ng_InitializeOutput)                                                                  \
    X(espeak_ng_ClearErrorContext)                                                                 \
    X(espeak_ng_GetStatusCodeMessage)                                                              \
    X(espeak_SetSynthCallback)                                                                     \
    X(espeak_Synth)                                                                                \
    X(espeak_Synchronize)                                                                          \
    X(espeak_IsPlaying)                                                                            \
    X(espeak_Cancel)

struct EspeakFunctions {
#define QUILLOW_ESPEAK_POINTER(name) decltype(&::name) name = nullptr;
    QUILLOW_ESPEAK_FUNCTIONS(QUILLOW_ESPEAK_POINTER)
#undef QUILLOW_ESPEAK_POINTER
};
// Set once, by LoadEspeak, before the voice thread makes its first call.
EspeakFunctions espeak;

// Loads the library and finds its functions, once per process: "" when they are there,
// else why not (said on stderr the first time). The library stays loaded for the run.
std::string LoadEspeak() {
    static const std::string error = [] {
        void* library = dlopen(EspeakLibraryName, RTLD_NOW | RTLD_LOCAL);
        std::string why;
        if (library == nullptr) {
            const char* reason = dlerror();
            why = reason != nullptr ? reason : EspeakLibraryName;
        }
#define QUILLOW_ESPEAK_RESOLVE(name)                                                               \
    if (why.empty() &&                                                                             \
        (espeak.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name))) == nullptr)     \
        why = std::string(EspeakLibraryName) + " has no " #name;
        QUILLOW_ESPEAK_FUNCTIONS(QUILLOW_ESPEAK_RESOLVE)
#undef QUILLOW_ESPEAK_RESOLVE
        if (!why.empty()) {
            espeak = {};
            Warn(QStringLiteral("the self-voicing voice's library cannot be loaded (") +
                 QString::fromLocal8Bit(why.c_str()) + QStringLiteral("); it is not heard"));
        }
        return why;
    }();
    return error;
}

// The audio library prints its complaints to the terminal, several lines for every text
// when there is no device. The voice checks for a device itself and says so once.
void QuietAudioErrors(const char*, int, const char*, int, const char*, ...) {}

// Whether there is somewhere to play the voice: a sound server the audio library would
// use first, or an output device that opens. When there is none, says so in one line.
bool AudioDeviceFound() {
    snd_lib_error_set_handler(QuietAudioErrors);
    if (std::getenv("PULSE_SERVER") != nullptr)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        const std::string sock = std::string(runtime) + "/pulse/native";
        if (access(sock.c_str(), F_OK) == 0)
            return true;
    }
    snd_pcm_t* pcm = nullptr;
    const int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error == 0) {
        snd_pcm_close(pcm);
        return true;
    }
    if (error == -EBUSY || error == -EAGAIN)
        return true; // there, but taken for now: the voice tries it itself
    std::fprintf(stderr, "quillow: the voice found no audio device (%s); speech is not heard\n",
                 snd_strerror(error));
    return false;
}

// With no device, texts are made and thrown away, quietly and at once.
int DiscardSamples(short*, int, espeak_EVENT*) {
    return 0;
}

class VoiceThread {
public:
    // The process's voice thread, started on first use. Loads the voice data on the
    // first call (and again after a failed load); throws when it cannot be loaded.
    static VoiceThread& Started(const QString& dataPath) {
        static std::mutex startMutex;
        std::lock_guard lock(startMutex);
        // Deliberately never destroyed: the thread may be inside a call into espeak-ng
        // or the audio system when the program ends, and it dies with the process.
        static VoiceThread* voice = new VoiceThread;
        if (!voice->ready_) {
            if (const std::string missing = LoadEspeak(); !missing.empty())
                throw SpeechEngineUnavailable("the voice cannot start: " + missing);
            const QByteArray path = dataPath.toLocal8Bit();
            const std::string error = voice->Run(QuickAnswer, [path] { return Load(path); });
            if (!error.empty())
                throw SpeechEngineUnavailable("the voice cannot start: " + error);
            voice->ready_ = true;
        }
        return *voice;
    }

    // Runs work on the voice thread and returns its result; gives up after `limit`. The
    // work may still run after that, so it must own everything it uses.
    template <class Work> auto Run(std::chrono::milliseconds limit, Work work) -> decltype(work()) {
        using Result = decltype(work());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> result = task->get_future();
        Post([task] { (*task)(); });
        if (result.wait_for(limit) != std::future_status::ready)
            throw SpeechEngineUnavailable("the voice does not answer");
        return result.get();
    }

    // Hands work to the voice thread without waiting for it.
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    // Texts handed over and not yet given to espeak-ng.
    std::atomic<int> waiting{0};
    // Raised by every skip: texts handed over before it are not spoken.
    std::atomic<unsigned> skips{0};

private:
    VoiceThread() : thread_([this] { Loop(); }) {}

    void Loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    // On the voice thread: loads the data and opens the audio output. "" on success.
    static std::string Load(const QByteArray& path) {
        espeak.espeak_ng_InitializePath(path.isEmpty() ? nullptr : path.constData());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak.espeak_ng_Initialize(&context);
        if (status == ENS_OK) {
            static const bool device = AudioDeviceFound();
            if (device) {
                status = espeak.espeak_ng_InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr);
            } else {
                status = espeak.espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
                espeak.espeak_SetSynthCallback(DiscardSamples);
            }
        }
        espeak.espeak_ng_ClearErrorContext(&context);
        if (status == ENS_OK)
            return {};
        char message[256] = {};
        espeak.espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        return message;
    }

    bool ready_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::thread thread_; // last: starts once the queue exists
};

// On the voice thread: gives one text to espeak-ng, waiting for room in its queue while
// it is full, unless a skip comes first. EE_OK, or the error that dropped the text.
espeak_ERROR Synth(const QByteArray& utf8, unsigned int& id, VoiceThread& voice, unsigned skips) {
    const auto until = Clock::now() + RoomWait;
    for (;;) {
        const espeak_ERROR error = espeak.espeak_Synth(
            utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, &id, nullptr);
        if (error != EE_BUFFER_FULL || Clock::now() >= until)
            return error;
        if (voice.skips.load() != skips)
            return EE_OK; // skipped while it waited: nothing to say
        std::this_thread::sleep_for(20ms);
    }
}

QString ErrorText(espeak_ERROR error) {
    switch (error) {
    case EE_BUFFER_FULL:
        return QStringLiteral("the voice's queue stayed full");
    case EE_NOT_FOUND:
        return QStringLiteral("the voice could not find what it needs");
    default:
        return QStringLiteral("the voice failed (error %1)").arg(static_cast<int>(error));
    }
}

class EspeakVoice : public ISelfVoiceEngine {
public:
    explicit EspeakVoice(VoiceThread& thread) : thread_(thread) {}

    std::int32_t Speak(const QString& text, int flags) override {
        const QByteArray utf8 = text.toUtf8();
        VoiceThread& voice = thread_;
        const unsigned skips = voice.skips.load();
        const std::int32_t number = ++spoken_;
        if ((flags & SVSFlagsAsync) == 0) {
            // Plain text always: no markup flag, whatever the text contains.
            const espeak_ERROR error = voice.Run(SpokenToEnd, [utf8, &voice, skips] {
                unsigned int id = 0;
                espeak_ERROR result = Synth(utf8, id, voice, skips);
                if (result == EE_OK)
                    result = espeak.espeak_Synchronize();
                return result;
            });
            if (error != EE_OK)
                throw SpeechEngineUnavailable(ErrorText(error).toStdString());
            return number;
        }
        ++voice.waiting;
        voice.Post([utf8, &voice, skips, text] {
            if (voice.skips.load() == skips) {
                unsigned int id = 0;
                const espeak_ERROR error = Synth(utf8, id, voice, skips);
                if (error != EE_OK)
                    ReportSpeechEvent(QStringLiteral("The self-voicing voice dropped a text (") +
                                      ErrorText(error) + QStringLiteral("): '") + text + u'\'');
            }
            --voice.waiting;
        });
        return number;
    }

    int RunningState() override {
        if (thread_.waiting.load() > 0)
            return SRSEIsSpeaking;
        const bool playing =
            thread_.Run(QuickAnswer, [] { return espeak.espeak_IsPlaying() != 0; });
        return playing ? SRSEIsSpeaking : SRSEDone;
    }

    // espeak-ng cannot skip single sentences: any skip cuts off the current text and
    // everything queued after it.
    int Skip(const QString& itemType, int count) override {
        if (itemType.compare(QStringLiteral("Sentence"), Qt::CaseInsensitive) != 0 || count <= 0)
            return 0;
        const bool waiting = thread_.waiting.load() > 0;
        ++thread_.skips;
        return thread_.Run(QuickAnswer, [waiting] {
            const bool playing = espeak.espeak_IsPlaying() != 0;
            espeak.espeak_Cancel();
            return playing || waiting ? 1 : 0;
        });
    }

    void SkipAll() noexcept override {
        try {
            ++thread_.skips;
            thread_.Post([] { espeak.espeak_Cancel(); });
        } catch (const std::exception&) {
        }
    }

private:
    VoiceThread& thread_;
    std::int32_t spoken_ = 0;
};

} // namespace

std::unique_ptr<ISelfVoiceEngine> MakeEspeakVoice(const QString& dataPath) {
    return std::make_unique<EspeakVoice>(VoiceThread::Started(dataPath));
}

} // namespace quillow
