// The self-voicing voice: espeak-ng in this process.
//
// espeak-ng keeps its state in globals, so the process has one voice thread that makes
// every espeak call; the voice objects handed out by MakeEspeakVoice only pass work to
// it and wait for the answer. espeak-ng plays the audio itself (AUDIO_OUTPUT_PLAYBACK)
// from its own queue, so queued speech goes on while the game runs. With no audio device
// it reports an error per utterance and finishes at once: nothing waits on a device that
// is not there.

#include "speech/SpeechEngines.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace quillow {

namespace {

using namespace std::chrono_literals;

// How long a caller waits for the voice thread to answer: quick questions, and a text
// spoken to its end (flags 16).
constexpr auto QuickAnswer = 2s;
constexpr auto SpokenToEnd = 60s;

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
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back([task] { (*task)(); });
        }
        wake_.notify_one();
        if (result.wait_for(limit) != std::future_status::ready)
            throw SpeechEngineUnavailable("the voice does not answer");
        return result.get();
    }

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
        espeak_ng_InitializePath(path.isEmpty() ? nullptr : path.constData());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        if (status == ENS_OK)
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr);
        espeak_ng_ClearErrorContext(&context);
        if (status == ENS_OK)
            return {};
        char message[256] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        return message;
    }

    bool ready_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::thread thread_; // last: starts once the queue exists
};

class EspeakVoice : public ISelfVoiceEngine {
public:
    explicit EspeakVoice(VoiceThread& thread) : thread_(thread) {}

    std::int32_t Speak(const QString& text, int flags) override {
        const bool wait = (flags & SVSFlagsAsync) == 0;
        const QByteArray utf8 = text.toUtf8();
        // Plain text always: no markup flag, whatever the text contains.
        const auto [error, id] = thread_.Run(wait ? SpokenToEnd : QuickAnswer, [utf8, wait] {
            unsigned int id = 0;
            espeak_ERROR error = espeak_Synth(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER,
                                              0, espeakCHARS_UTF8, &id, nullptr);
            if (error == EE_OK && wait)
                error = espeak_Synchronize();
            return std::pair{error, id};
        });
        if (error != EE_OK)
            throw SpeechEngineUnavailable("the voice refused the text (error " +
                                          std::to_string(error) + ")");
        return static_cast<std::int32_t>(id);
    }

    int RunningState() override {
        const bool playing = thread_.Run(QuickAnswer, [] { return espeak_IsPlaying() != 0; });
        return playing ? SRSEIsSpeaking : SRSEDone;
    }

    // espeak-ng cannot skip single sentences: any skip cuts off the current text and
    // everything queued after it.
    int Skip(const QString& itemType, int count) override {
        if (itemType.compare(QStringLiteral("Sentence"), Qt::CaseInsensitive) != 0 || count <= 0)
            return 0;
        return thread_.Run(QuickAnswer, [] {
            const bool playing = espeak_IsPlaying() != 0;
            espeak_Cancel();
            return playing ? 1 : 0;
        });
    }

private:
    VoiceThread& thread_;
};

} // namespace

std::unique_ptr<ISelfVoiceEngine> MakeEspeakVoice(const QString& dataPath) {
    return std::make_unique<EspeakVoice>(VoiceThread::Started(dataPath));
}

} // namespace quillow
