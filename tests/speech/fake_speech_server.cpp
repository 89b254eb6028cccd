// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in speech server for playing the real program in tests: prints the address to
// put in SPEECHD_ADDRESS on its first line, then writes every event it receives ("speak
// <text>", "cancel ...", ...) to the file named on the command line, one per line, until
// it is stopped. With a socket path as second argument it listens there, so that a
// server killed mid-game can be started again on the same socket.

#include "FakeSsipServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace {
std::atomic<bool> stop{false};
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: fake_speech_server EVENT-FILE [SOCKET-PATH]\n";
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop = true; });
    std::signal(SIGINT, [](int) { stop = true; });
    using quillow::testing::FakeSsipServer;
    auto owned = argc == 3 ? std::make_unique<FakeSsipServer>(FakeSsipServer::Mode::Answer, argv[2])
                           : std::make_unique<FakeSsipServer>();
    FakeSsipServer& server = *owned;
    std::cout << server.Address() << std::endl;
    std::ofstream out(argv[1], std::ios::app);
    std::size_t written = 0;
    while (!stop) {
        const auto events = server.Events();
        for (; written < events.size(); ++written)
            out << events[written] << '\n';
        out.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
