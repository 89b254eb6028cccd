// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the puzzle-file reader and LoadPuzzle.
//
// Each input is one puzzle file. It is read entry by entry with PuzzleEntryReader until
// the reader raises error 62, from memory and from the file in small chunks, and it is
// written into a private folder where LoadPuzzle loads it. The draws come from the input's last two
// bytes, so the fuzzer can steer which puzzle entry is read. Run-time errors are the expected way
// to refuse a bad file; any other exception, a crash, a sanitizer report or a broken invariant
// below is a finding.

#include "game/RandomSource.h"
#include "game/RuntimeError.h"
#include "game/modPuzzler.h"
#include "game/modStringFunc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace quillow;

namespace {

class InputRandom : public IRandomSource {
public:
    std::deque<double> draws;
    void Reseed(float) override {}
    double Next() override {
        if (draws.empty())
            return 0.0;
        const double r = draws.front();
        draws.pop_front();
        return r;
    }
};

class NoonClock : public IClock {
public:
    float SecondsSinceMidnight() override { return 43200.0f; }
};

InputRandom* g_random = nullptr;
std::string g_folder;
std::string g_file;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        RemoveFolder(); // abort skips the atexit handler
        std::abort();
    }
}

// Reads every entry; the reader must end with error 62 (or 6 for an entry longer than a
// puzzle can be) and must not run on forever.
void ReadAllEntries(const QByteArray& bytes) {
    PuzzleEntryReader reader(bytes);
    const bool quoted = bytes.contains('"');
    // Every entry but a last empty one after a comma consumes at least one byte.
    const qsizetype limit = bytes.size() + 2;
    for (qsizetype n = 0; n < limit; ++n) {
        const bool atEnd = reader.AtEnd();
        try {
            const QString entry = reader.ReadEntry();
            Check(!atEnd, "AtEnd() was true but an entry was read");
            Check(entry.size() <= PuzzleEntryReader::LongestEntry, "an entry is too long");
            // Only a quoted entry may run over a line end.
            if (!quoted)
                Check(!entry.contains(u'\r') && !entry.contains(u'\n'), "entry holds a line end");
        } catch (const RuntimeError& e) {
            if (e.Number() == ErrOverflow) {
                Check(!atEnd, "error 6 at the end of the file");
                return;
            }
            Check(e.Number() == ErrInputPastEndOfFile, "reader raised an error other than 6 or 62");
            Check(atEnd, "error 62 while AtEnd() was false");
            return;
        }
    }
    Check(false, "reader returned more entries than the file has bytes");
}

// Reading the file in small chunks (1 to 8 bytes, as the input's first byte says) must
// give the same entries, the same end and the same choice of UTF-8 as reading it whole.
void CompareChunkedRead(const QByteArray& bytes) {
    const int fd = ::open(g_file.c_str(), O_RDONLY);
    Check(fd >= 0, "cannot reopen the puzzle file");
    const std::size_t chunk = bytes.isEmpty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 8;
    PuzzleEntryReader chunked(fd, chunk);
    PuzzleEntryReader whole(bytes);
    for (qsizetype n = 0; n < bytes.size() + 2; ++n) {
        int wholeError = 0;
        int chunkedError = 0;
        std::string a;
        std::string b;
        try {
            a = whole.ReadEntryBytes();
        } catch (const RuntimeError& e) {
            wholeError = e.Number();
        }
        try {
            b = chunked.ReadEntryBytes();
        } catch (const RuntimeError& e) {
            chunkedError = e.Number();
        }
        Check(wholeError == chunkedError && a == b, "a chunked read disagrees with a whole read");
        Check(whole.Utf8() == chunked.Utf8(), "a chunked read decides UTF-8 differently");
        if (wholeError)
            break;
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/quillow-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_folder = pattern;
    g_file = g_folder + "/fuzz.qlz";
    std::atexit(RemoveFolder);

    auto random = std::make_unique<InputRandom>();
    g_random = random.get();
    SetRandomSource(std::move(random));
    SetClock(std::make_unique<NoonClock>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    modStringFunc::WordCallCount = 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    ReadAllEntries(bytes);

    std::FILE* file = std::fopen(g_file.c_str(), "wb");
    Check(file != nullptr, "cannot write the puzzle file");
    Check(std::fwrite(data, 1, size, file) == size, "short write of the puzzle file");
    std::fclose(file);

    CompareChunkedRead(bytes);

    g_random->draws.clear();
    const auto lastByte = [&](std::size_t back) {
        return size > back ? data[size - 1 - back] / 256.0 : 0.0;
    };
    g_random->draws = {lastByte(1), lastByte(0)};
    try {
        const PuzzleRecord record = modPuzzler::LoadPuzzle(QString::fromStdString(g_folder));
        if (!bytes.contains('"')) {
            for (const QString& text : {record.Solution, record.Category})
                Check(!text.contains(u'\r') && !text.contains(u'\n'), "text holds a line end");
            Check(!record.Solution.contains(u','), "unquoted solution holds a comma");
        }
        // The display keeps the solution's length through the mask and every reveal.
        QString display = modPuzzler::MaskPuzzle(record.Solution);
        Check(display.size() == record.Solution.size(), "display and solution differ in length");
        // Every letter for puzzle-sized solutions; a few for long ones, to keep runs fast.
        const char16_t last = record.Solution.size() <= 64 ? u'Z' : u'C';
        for (char16_t letter = u'A'; letter <= last; ++letter) {
            display = modPuzzler::RevealLetter(display, record.Solution, QString(QChar(letter)));
            Check(display.size() == record.Solution.size(),
                  "a reveal changed the display's length");
            modPuzzler::CountLetter(display, QString(QChar(letter)));
        }
        if (last == u'Z')
            Check(modPuzzler::CountLetter(display, QStringLiteral("_")) ==
                      modPuzzler::CountLetter(record.Solution, QStringLiteral("_")),
                  "a letter stays hidden after every letter was called");
    } catch (const RuntimeError& e) {
        const int n = e.Number();
        Check(n == ErrOverflow || n == ErrTypeMismatch || n == ErrInputPastEndOfFile ||
                  n == ErrBadPuzzleFile,
              "LoadPuzzle raised an unexpected error number");
    }
    return 0;
}
