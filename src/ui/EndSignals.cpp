// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace quillow {

namespace {

constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};

// All a signal handler may safely do is write(): a byte to the watching thread, the
// signal's number (0 tells the thread to stop). Opened once and never closed, so that a
// late signal never writes to a closed or reused descriptor.
int wakeUp[2] = {-1, -1};
pid_t owner = 0;
void (*lastWork)() = nullptr;
std::thread watcher;

extern "C" void OnEndSignal(int signal) {
    const int saved = errno;
    // A child between fork() and exec() has no watcher: it ends as it would have.
    if (getpid() != owner) {
        std::raise(signal);
        return;
    }
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(wakeUp[1], &byte, 1);
    errno = saved;
}

bool Ours(int signal) {
    struct sigaction now {};
    return sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
           now.sa_handler == OnEndSignal;
}

void SetAction(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

void Watch() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = read(wakeUp[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || byte == 0)
            return;
        lastWork();
        // The handler put the default action back as it ran: the signal again, to end
        // the program as it would have ended.
        SetAction(byte, SIG_DFL, 0);
        std::raise(byte);
    }
}

} // namespace

void WatchEndSignals(void (*last)()) {
    if (watcher.joinable() || (wakeUp[0] < 0 && pipe2(wakeUp, O_CLOEXEC) != 0))
        return;
    owner = getpid();
    lastWork = last;
    watcher = std::thread(Watch);
    for (const int signal : Watched) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
            now.sa_handler == SIG_DFL)
            // Reset to the default as it runs: a second signal ends the program at once.
            SetAction(signal, OnEndSignal, SA_RESETHAND | SA_RESTART);
    }
}

void StopWatchingEndSignals() {
    if (!watcher.joinable())
        return;
    // A signal that came before the stop is still seen to; one after it ends at once.
    for (const int signal : Watched)
        if (Ours(signal))
            SetAction(signal, SIG_DFL, 0);
    const unsigned char stop = 0;
    while (write(wakeUp[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher.join();
}

} // namespace quillow
