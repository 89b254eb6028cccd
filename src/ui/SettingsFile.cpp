// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SettingsFile.h"

#include "game/ProgramEnd.h"
#include "game/Warn.h"
#include "ui/EndSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace quillow {

namespace {

// What the settings path leads to, after links, as stat() tells it (which opens nothing,
// so a pipe there cannot block it): enough to see that the file was replaced (a save makes
// a new file) or written in place (its size or time changes) since it was last read.
struct Identity {
    int error = 0; // stat()'s errno; 0 when there is something there
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    long long seconds = 0, nanoseconds = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

Identity Identify(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return {errno};
    return {0,
            info.st_dev,
            info.st_ino,
            info.st_mode,
            info.st_size,
            info.st_mtim.tv_sec,
            info.st_mtim.tv_nsec};
}

// Why the settings file may not be used, or empty when it may.
QString Unsafe(const Identity& file) {
    if (file.error != 0)
        return file.error == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(file.error));
    if (!S_ISREG(file.mode))
        return S_ISDIR(file.mode) ? QStringLiteral("it is a folder")
                                  : QStringLiteral("it is not a regular file");
    if (file.size > SettingsFile::MaxSize)
        return QStringLiteral("it is larger than %1 bytes").arg(SettingsFile::MaxSize);
    return {};
}

// A burst of changes (a zoom key held down, a window dragged across the screen) is saved
// once it settles for this long, or at once when someone waits for it: one write to the
// disk, not one per step, and no thread woken at every key.
constexpr std::chrono::milliseconds Settle{300};

// Each of these is said once in a run, whichever thread finds it first.
std::atomic<bool> saidUnusable{false}, saidUnsaved{false};

void SayUnusable(const QString& path, const QString& why) {
    if (!saidUnusable.exchange(true))
        Warn(QStringLiteral("settings are not read or saved: ") + Printable(path) +
             QStringLiteral(" cannot be used (") + why + u')');
}

QVariantMap Contents(const QSettings& file) {
    QVariantMap values;
    for (const QString& key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

// The settings of this run, one copy, and the thread that saves the player's changes.
// Changes and the end come from the UI thread; Flush from any thread.
class Store {
public:
    ~Store() { Stop(); }

    // Reads the file again if it is another one, or was changed by someone else.
    void Refresh();
    QVariant Value(const QString& key, const QVariant& fallback);
    void SetValue(const QString& key, const QVariant& value);
    void Flush();
    // Flushes, then ends the writer thread; the next change starts it again.
    void Stop();
    long Saves();

private:
    bool Idle() const { return changes_.empty() && !writing_; }
    // Has the writer save every change now, without letting the burst settle, and waits.
    void WaitForSaves(std::unique_lock<std::mutex>& lock);
    void Write();

    std::mutex mutex_;
    std::condition_variable wake_; // for the writer: a change, or the end
    std::condition_variable idle_; // for Flush: every change is saved
    QString path_;
    bool loaded_ = false, usable_ = false;
    Identity identity_;   // the file's, when it was last read or saved by us
    QVariantMap values_;  // what the file holds, with our changes
    QVariantMap changes_; // ours, not yet handed to the writer
    bool writing_ = false, stopping_ = false;
    bool hurry_ = false; // someone waits for the changes: no settling
    long saves_ = 0;
    std::thread writer_;
};

Store& TheStore() {
    static Store store;
    return store;
}

void Store::Refresh() {
    const QString path = SettingsFile::Path();
    std::unique_lock lock(mutex_);
    if (path != path_) {
        // Our changes belong to the old place: they go there first.
        WaitForSaves(lock);
        path_ = path;
        loaded_ = false;
    }
    // While a change of ours is on its way, memory is newer than the file.
    if (!Idle())
        return;
    const Identity file = Identify(path);
    if (loaded_ && file == identity_)
        return;
    loaded_ = true;
    identity_ = file;
    values_.clear();
    const QString why = Unsafe(file);
    usable_ = why.isEmpty();
    if (!usable_) {
        lock.unlock();
        SayUnusable(path, why);
    } else if (file.error == 0) {
        values_ = Contents(QSettings(path, QSettings::IniFormat));
    }
}

QVariant Store::Value(const QString& key, const QVariant& fallback) {
    std::lock_guard lock(mutex_);
    return usable_ ? values_.value(key, fallback) : fallback;
}

void Store::SetValue(const QString& key, const QVariant& value) {
    std::unique_lock lock(mutex_);
    if (!usable_ || (values_.value(key) == value && !changes_.contains(key)))
        return;
    const bool first = changes_.empty();
    values_.insert(key, value);
    changes_.insert(key, value);
    if (writer_.joinable()) {
        // A writer asleep is woken by the first change of a burst; one letting the burst
        // settle, or busy saving, takes this change with the rest.
        const bool asleep = first && !writing_;
        lock.unlock();
        if (asleep)
            wake_.notify_one();
        return;
    }
    writer_ = std::thread([this] { Write(); });
    lock.unlock();
    // The program's end waits for the last change: an end by the toolkit, a return from
    // main (which destroys the application), or a signal that ends it.
    static std::once_flag ends;
    std::call_once(ends, [] {
        AtEnd([] { TheStore().Stop(); });
        qAddPostRoutine([] { TheStore().Stop(); });
    });
    WatchEndSignals([] { TheStore().Flush(); });
}

// The writer thread: saves the latest state, once for every burst of changes that came
// while it slept or saved, exactly as the game always has, and sleeps again.
void Store::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !changes_.empty() || stopping_; });
        if (changes_.empty())
            return;
        wake_.wait_for(lock, Settle, [this] { return hurry_ || stopping_; });
        hurry_ = false;
        const QVariantMap changes = std::exchange(changes_, {});
        const QString path = path_;
        writing_ = true;
        lock.unlock();

        bool saved = false;
        QVariantMap contents;
        const QString why = Unsafe(Identify(path));
        if (!why.isEmpty()) {
            SayUnusable(path, why);
        } else {
            QSettings file(path, QSettings::IniFormat);
            for (auto change = changes.cbegin(); change != changes.cend(); ++change)
                file.setValue(change.key(), change.value());
            file.sync();
            saved = file.status() == QSettings::NoError;
            if (saved)
                contents = Contents(file);
            else if (!saidUnsaved.exchange(true))
                Warn(QStringLiteral("settings are not saved: ") + Printable(path) +
                     QStringLiteral(" cannot be written"));
        }
        const Identity now = Identify(path);

        lock.lock();
        writing_ = false;
        if (saved) {
            // The file as saved (with what others had written to it), and our newer changes.
            ++saves_;
            identity_ = now;
            values_ = contents;
            values_.insert(changes_);
        }
        // Unsaved, the file's identity is left as it was: the next read looks again.
        if (Idle()) {
            // Whoever waited has every change: the next burst settles again.
            hurry_ = false;
            idle_.notify_all();
        }
    }
}

void Store::WaitForSaves(std::unique_lock<std::mutex>& lock) {
    if (Idle())
        return;
    hurry_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return Idle(); });
}

void Store::Flush() {
    std::unique_lock lock(mutex_);
    WaitForSaves(lock);
}

void Store::Stop() {
    std::unique_lock lock(mutex_);
    if (!writer_.joinable())
        return;
    stopping_ = true;
    wake_.notify_one();
    std::thread writer = std::move(writer_);
    lock.unlock();
    writer.join();
    lock.lock();
    stopping_ = false;
    lock.unlock();
    StopWatchingEndSignals();
}

long Store::Saves() {
    std::lock_guard lock(mutex_);
    return saves_;
}

} // namespace

QString SettingsFile::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillow/Quillow.conf");
}

SettingsFile::SettingsFile() {
    TheStore().Refresh();
}

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const {
    return TheStore().Value(key, fallback);
}

void SettingsFile::setValue(const QString& key, const QVariant& value) {
    TheStore().SetValue(key, value);
}

void SettingsFile::Flush() {
    TheStore().Flush();
}

long SettingsFile::Saves() {
    return TheStore().Saves();
}

} // namespace quillow
