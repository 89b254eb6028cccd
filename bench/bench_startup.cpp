// SPDX-License-Identifier: GPL-3.0-or-later
// How long the real program takes from its start to its main window on the screen,
// against bare Qt programs (startup_floor) started the same way: each on a display of our
// own (Xvfb), started in turn, game and floors, game and floors, each timed from its
// start to the moment the X server maps its main window. Two floors:
//  - startup: a bare Qt program with the same windows and controls, the splash the game
//    shows first and then the main window (startup_floor --splash). Reported: the
//    medians of the wall time and of the program's CPU time (all its threads) until
//    then, and their ratios.
//  - startup_one_window: a bare Qt program of the main window alone, with no splash
//    before it (wall time): what the splash and everything else cost together.
//
// The game's deliberate sounds are left out honestly: it runs from a program folder of
// its own whose wave files are all silent, of no samples at all, so every sound it waits
// for ends at once (a missing file would play the default sound instead). It speaks to
// a stand-in speech server, as it would to the one a screen reader's desktop runs; the
// sound card and session bus are kept out of reach, as in the tests under Xvfb.

#include "Compare.h"
#include "speech/FakeSsipServer.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keepOpen = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args, vars;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            vars.push_back(const_cast<char*>(e.c_str()));
        vars.push_back(nullptr);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepOpen)
                close(fd);
        execve(args[0], args.data(), vars.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The CPU time of every thread of a program so far, in milliseconds.
double CpuMilliseconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns)
            total += ns / 1e6;
    }
    return total;
}

// A display of our own, and a connection to it that sees top-level windows mapped.
class Display {
public:
    Display() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        xvfb_ = Start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       "1280x800x24", "-nolisten", "tcp"},
                      {}, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        pollfd wait{fds[0], POLLIN, 0};
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");
        typeAtom_ = Atom("_NET_WM_WINDOW_TYPE");
        dialogAtom_ = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        xcb_flush(connection_);
        ok_ = true;
    }
    ~Display() {
        if (connection_)
            xcb_disconnect(connection_);
        Stop(xvfb_);
    }
    bool Ok() const { return ok_; }
    const std::string& Name() const { return name_; }

    // Waits for program's main window (a top-level window of it that is no dialog, such
    // as the splash) to be mapped; the CPU time the program took until then, or nothing.
    std::optional<double> WaitForMainWindow(pid_t program, Clock::time_point deadline) {
        const int fd = xcb_get_file_descriptor(connection_);
        while (Clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                pollfd wait{fd, POLLIN, 0};
                poll(&wait, 1, 20);
                continue;
            }
            std::optional<double> cpu;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const double now = CpuMilliseconds(program);
                if (Owner(map->window) == std::uint32_t(program) && !IsDialog(map->window))
                    cpu = now;
            }
            std::free(event);
            if (cpu)
                return cpu;
        }
        return std::nullopt;
    }

private:
    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    std::vector<std::uint32_t> Property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 32), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    std::uint32_t Owner(xcb_window_t window) {
        const auto pid = Property(window, pidAtom_, XCB_ATOM_CARDINAL);
        return pid.empty() ? 0 : pid.front();
    }
    bool IsDialog(xcb_window_t window) {
        const auto types = Property(window, typeAtom_, XCB_ATOM_ATOM);
        return std::find(types.begin(), types.end(), dialogAtom_) != types.end();
    }

    pid_t xvfb_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0, typeAtom_ = 0, dialogAtom_ = 0;
    bool ok_ = false;
};

// A wave file of no samples: 16-bit mono at 22,050 Hz, its data chunk empty.
void WriteSilentWave(const fs::path& path) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36) << "WAVE"
        << "fmt " << u32(16) << u16(1) << u16(1) << u32(22050) << u32(44100) << u16(2) << u16(16)
        << "data" << u32(0);
}

// The game's program folder again, in a folder of ours: the program, its puzzles and
// every one of its wave files, silent.
fs::path SilentProgramFolder(const fs::path& work) {
    // QUILLOW_BENCH_GAME names another build of the program, to compare with.
    const char* other = std::getenv("QUILLOW_BENCH_GAME");
    const fs::path game(other && *other ? other : QUILLOW_GAME_PROGRAM);
    const fs::path folder = work / "Quillow";
    fs::create_directories(folder);
    fs::copy_file(game, folder / game.filename(), fs::copy_options::overwrite_existing);
    fs::create_directory_symlink(game.parent_path() / "Puzzles", folder / "Puzzles");
    for (const auto& entry : fs::directory_iterator(game.parent_path())) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".wav")
            WriteSilentWave(folder / entry.path().filename());
    }
    return folder / game.filename();
}

struct Started {
    double wallMs, cpuMs;
};

std::optional<Started> TimeStart(Display& display, const std::vector<std::string>& program,
                                 const std::vector<std::string>& env) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(program, env);
    const auto cpu = display.WaitForMainWindow(pid, start + std::chrono::seconds(30));
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Stop(pid);
    if (!cpu)
        return std::nullopt;
    return Started{wall, *cpu};
}

void BM_StartupAgainstTheFloor(benchmark::State& state) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        state.SkipWithError("no Xvfb to start the programs on");
        return;
    }
    char pattern[] = "/tmp/quillow-startup-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    const std::string game = SilentProgramFolder(work);
    Display display;
    if (!display.Ok()) {
        state.SkipWithError("the display did not start");
        fs::remove_all(work);
        return;
    }
    quillow::testing::FakeSsipServer speech;
    std::vector<std::string> env;
    for (const char* name : {"PATH", "HOME", "LANG", "LC_ALL"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + '=' + value);
    const std::string w = work.string();
    env.insert(env.end(), {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                           "SDL_AUDIODRIVER=dummy", "SPEECHD_ADDRESS=" + speech.Address(),
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + w + "/none",
                           "XDG_CONFIG_HOME=" + w + "/config", "XDG_DATA_HOME=" + w + "/data",
                           "XDG_RUNTIME_DIR=" + w});
    const std::vector<std::string> ours{game}, floor{QUILLOW_STARTUP_FLOOR, "--splash"},
        oneWindow{QUILLOW_STARTUP_FLOOR};
    // One of each first, so that all read their libraries from memory.
    for (const auto* program : {&ours, &floor, &oneWindow})
        TimeStart(display, *program, env);
    std::vector<double> wall, wallFloor, cpu, cpuFloor, wallOneWindow;
    for (auto _ : state) {
        const auto mine = TimeStart(display, ours, env);
        const auto bare = TimeStart(display, floor, env);
        const auto one = TimeStart(display, oneWindow, env);
        if (!mine || !bare || !one) {
            state.SkipWithError("a main window was not mapped within 30 seconds");
            break;
        }
        wall.push_back(mine->wallMs);
        cpu.push_back(mine->cpuMs);
        wallFloor.push_back(bare->wallMs);
        cpuFloor.push_back(bare->cpuMs);
        wallOneWindow.push_back(one->wallMs);
    }
    fs::remove_all(work);
    if (wall.empty())
        return;
    quillow::bench::ReportAgainstFloor(state, "startup", wall, wallFloor);
    quillow::bench::ReportAgainstFloor(state, "startup_cpu", cpu, cpuFloor);
    quillow::bench::ReportAgainstFloor(state, "startup_one_window", wall, wallOneWindow);
}
BENCHMARK(BM_StartupAgainstTheFloor)->Iterations(31)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
