// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL sound device under SDL's own test drivers: "disk" writes every sample the game
// hands over to a file (what played, in what order, where it was cut off), "dummy" takes
// samples at the pace of a real device (how long a waiting call blocks).
#include "sound/SdlSoundDevice.h"
#include "sound/TestWaves.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <thread>

#include <QDirIterator>

using namespace quillow;
using namespace quillow::testing;
using namespace std::chrono_literals;

namespace {

constexpr int Rate = SdlSoundDevice::Frequency;
constexpr int BeepFrames = Rate * 150 / 1000; // the built-in default sound

// A stretch of equal non-zero samples: one of the test sounds, or part of one.
struct Stretch {
    std::int16_t value;
    int count;
    bool operator==(const Stretch&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Stretch& r) {
    return os << r.value << " x" << r.count;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("program"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("current"));
        oldCurrent_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.filePath("current")));
        qunsetenv("SDL_DISKAUDIODELAY");
    }
    void TearDown() override {
        device.reset();
        QDir::setCurrent(oldCurrent_);
    }

    void UseDriver(const char* driver) {
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(DiskFile()));
    }
    QString DiskFile() const { return dir_.filePath("device.raw"); }

    // A test sound in the program's folder (or in `folder`); returns its full path.
    QString Wave(const QString& name, std::int16_t value, int frames,
                 const QString& folder = QStringLiteral("program")) {
        const QString path = dir_.filePath(folder + u'/' + name);
        EXPECT_TRUE(WriteConstantWave(path, value, frames)) << qPrintable(path);
        return path;
    }

    SdlSoundDevice& Device() {
        if (!device)
            device = std::make_unique<SdlSoundDevice>(dir_.filePath("program"));
        return *device;
    }

    // Everything the disk driver received, after the device has been closed.
    std::vector<std::int16_t> DiskSamples() {
        device.reset();
        QFile file(DiskFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }
    static std::vector<Stretch> Stretches(const std::vector<std::int16_t>& samples) {
        std::vector<Stretch> runs;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] == 0)
                continue;
            if (i > 0 && !runs.empty() && samples[i - 1] == samples[i])
                ++runs.back().count;
            else
                runs.push_back({samples[i], 1});
        }
        return runs;
    }

    std::unique_ptr<SdlSoundDevice> device;

private:
    QTemporaryDir dir_;
    QString oldCurrent_;
};

constexpr int Wait = ISoundDevice::SND_SYNC;
constexpr int Async = ISoundDevice::SND_ASYNC;

TEST_F(SoundDeviceTest, PlaysEverySampleInOrderAndANewSoundCutsOffTheBackgroundOne) {
    UseDriver("disk");
    Wave("one.wav", 1000, 3000);
    Wave("two.wav", -2000, 1500);
    const QString jingle = Wave("JINGLE.WAV", 3000, Rate); // one second, in the background
    Wave("next.wav", 4000, 1000);

    Device().Play("one.wav", Wait);
    Device().Play("two.wav", Wait);
    Device().Play("one.wav", Wait); // again, from the cache
    Device().Play(jingle, Async);
    std::this_thread::sleep_for(150ms);
    Device().Play("next.wav", Wait);

    const std::vector<Stretch> runs = Stretches(DiskSamples());
    ASSERT_EQ(runs.size(), 5u) << ::testing::PrintToString(runs);
    EXPECT_EQ(runs[0], (Stretch{1000, 3000}));
    EXPECT_EQ(runs[1], (Stretch{-2000, 1500}));
    EXPECT_EQ(runs[2], (Stretch{1000, 3000}));
    EXPECT_EQ(runs[3].value, 3000);
    EXPECT_GT(runs[3].count, 0);
    EXPECT_LT(runs[3].count, Rate / 2) << "the background jingle was not cut off";
    EXPECT_EQ(runs[4], (Stretch{4000, 1000}));
}

TEST_F(SoundDeviceTest, MissingOrUndecodableFilePlaysTheDefaultBeep) {
    UseDriver("disk");
    const QString marker = Wave("marker.wav", 30000, 500);
    QFile broken(QFileInfo(marker).dir().filePath("broken.wav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF....WAVEnot really a wave file");
    broken.close();

    Device().Play("spin.wav", Wait); // nowhere to be found
    Device().Play("marker.wav", Wait);
    Device().Play("broken.wav", Wait);
    Device().Play("marker.wav", Wait);

    const std::vector<std::int16_t> samples = DiskSamples();
    // Split at the markers (louder than the beep ever gets): before the first, between the two.
    std::vector<std::vector<std::int16_t>> parts(1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 30000) {
            if (i == 0 || samples[i - 1] != 30000)
                parts.emplace_back();
        } else {
            parts.back().push_back(samples[i]);
        }
    }
    ASSERT_EQ(parts.size(), 3u);
    for (int p = 0; p < 2; ++p) {
        const auto& part = parts[std::size_t(p)];
        const auto first = std::find_if(part.begin(), part.end(), [](auto s) { return s != 0; });
        const auto last = std::find_if(part.rbegin(), part.rend(), [](auto s) { return s != 0; });
        ASSERT_NE(first, part.end()) << "silence instead of the default sound, part " << p;
        const long span = long(last.base() - first);
        EXPECT_NEAR(span, BeepFrames, BeepFrames / 10) << "part " << p;
        int peak = 0;
        for (auto s : part)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 32767 / 8) << "part " << p;
        EXPECT_LT(peak, 32767 * 7 / 10) << "part " << p;
    }
}

TEST_F(SoundDeviceTest, BareNamesLookInTheCurrentFolderFirstThenTheProgramFolder) {
    UseDriver("disk");
    Wave("both.wav", 11, 700, "current");
    const QString programCopy = Wave("both.wav", 22, 700);
    Wave("program-only.wav", 33, 700);

    Device().Play("both.wav", Wait);
    Device().Play("program-only.wav", Wait);
    Device().Play(programCopy, Wait); // a path is used as it is

    EXPECT_EQ(Stretches(DiskSamples()), (std::vector<Stretch>{{11, 700}, {33, 700}, {22, 700}}));
}

TEST_F(SoundDeviceTest, AWaitingCallLastsTheSoundABackgroundCallReturnsAtOnce) {
    UseDriver("dummy");
    Wave("tick.wav", 500, 100);
    Wave("half.wav", 500, Rate / 2);
    Wave("tenth.wav", 500, Rate / 10);
    Device().Play("tick.wav", Async); // opens the device
    ASSERT_TRUE(Device().HasDevice());

    auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    Device().Play("half.wav", Wait);
    const double waited = Seconds(std::chrono::steady_clock::now() - t0);
    const double cpu = ProcessCpuSeconds() - cpu0;
    EXPECT_GE(waited, 0.45);
    EXPECT_LT(waited, 2.0);
    EXPECT_LT(cpu, 0.25 * waited) << "the wait should sleep, not spin";

    t0 = std::chrono::steady_clock::now();
    Device().Play("half.wav", Async);
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - t0), 0.1);

    // The waiting call cuts the background one off and waits only for its own sound.
    t0 = std::chrono::steady_clock::now();
    Device().Play("tenth.wav", Wait);
    const double tenth = Seconds(std::chrono::steady_clock::now() - t0);
    EXPECT_GE(tenth, 0.09);
    EXPECT_LT(tenth, 0.4);
}

// No audio at all: the driver does not exist, or the device cannot be opened (the disk
// driver's file cannot be created). The game is silent but keeps its pace.
TEST_F(SoundDeviceTest, WithoutADeviceAWaitingCallStillWaitsTheSoundsLength) {
    for (const bool openFails : {false, true}) {
        SCOPED_TRACE(openFails ? "device cannot be opened" : "no such driver");
        device.reset();
        if (openFails) {
            UseDriver("disk");
            qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(QDir::current().filePath("no/such")));
        } else {
            UseDriver("no-such-driver");
        }
        Wave("third.wav", 500, Rate / 3);

        auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds();
        Device().Play("third.wav", Wait);
        const double waited = Seconds(std::chrono::steady_clock::now() - t0);
        EXPECT_FALSE(Device().HasDevice());
        EXPECT_GE(waited, 0.32);
        EXPECT_LT(waited, 1.5);
        EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.25 * waited);

        t0 = std::chrono::steady_clock::now();
        Device().Play("missing.wav", Wait); // the default beep's length
        EXPECT_GE(Seconds(std::chrono::steady_clock::now() - t0), 0.14);

        t0 = std::chrono::steady_clock::now();
        Device().Play("third.wav", Async);
        EXPECT_LT(Seconds(std::chrono::steady_clock::now() - t0), 0.1);
    }
}

// A file that would play for six minutes (8-bit samples at 8 kHz, 2.9 MB) is not
// converted: the default sound plays in its place, with one warning however often it is
// asked for.
TEST_F(SoundDeviceTest, AnOversizedFilePlaysTheDefaultSoundWithOneWarning) {
    UseDriver("disk");
    const QString path = Wave("huge.wav", 0, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const quint32 rate = 8000, bytes = rate * 360;
    auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF");
    u32(36 + bytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    file.write("data");
    u32(bytes);
    file.write(QByteArray(qsizetype(bytes), '\xF0')); // loud, louder than the beep
    file.close();

    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            warnings += text.contains("huge.wav");
        });
    Device().Play("huge.wav", Wait);
    Device().Play("huge.wav", Wait);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 1);

    int loudest = 0;
    long sounding = 0;
    for (const std::int16_t sample : DiskSamples()) {
        loudest = std::max(loudest, std::abs(int(sample)));
        sounding += sample != 0;
    }
    EXPECT_LT(loudest, 32767 * 7 / 10) << "the file itself played";
    EXPECT_NEAR(sounding, 2 * BeepFrames, BeepFrames / 5);
}

// While nothing plays the device is closed, and SDL's audio thread with it, so that an idle
// game makes no wake-ups; the next sound opens it again and plays from its first sample.
TEST_F(SoundDeviceTest, TheDeviceClosesWhileIdleAndOpensForTheNextSound) {
    UseDriver("dummy");
    Wave("tick.wav", 500, Rate / 20);
    auto audioThreads = [] {
        int n = 0;
        for (QDirIterator it("/proc/self/task"); it.hasNext();) {
            QFile comm(it.next() + "/comm");
            if (comm.open(QIODevice::ReadOnly))
                n += comm.readAll().startsWith("SDLAudio");
        }
        return n;
    };
    Device().SetIdleClose(100ms);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Device().Play("tick.wav", Wait);
        const SdlSoundDevice::StartTiming start = Device().LastStart();
        EXPECT_GE(start.firstSample, start.requested) << "the sound did not reach the device";
        EXPECT_TRUE(Device().IsOpen());
        EXPECT_GT(audioThreads(), 0);
        for (int i = 0; i < 100 && Device().IsOpen(); ++i)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(Device().IsOpen());
        EXPECT_EQ(audioThreads(), 0);
        EXPECT_TRUE(Device().HasDevice());
    }
}

} // namespace
