// A stand-in speech server for playing the real program in tests: prints the address to
// put in SPEECHD_ADDRESS on its first line, then writes every event it receives ("speak
// <text>", "cancel ...", ...) to the file named on the command line, one per line, until
// it is stopped.

#include "FakeSsipServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace {
std::atomic<bool> stop{false};
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fake_speech_server EVENT-FILE\n";
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop = true; });
    std::signal(SIGINT, [](int) { stop = true; });
    quillow::testing::FakeSsipServer server;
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
