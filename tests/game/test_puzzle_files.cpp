// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Doubles.h"
#include "support/Game.h"

#include "game/RuntimeError.h"
#include "game/modPuzzler.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillow;
using namespace quillow::testing;
using modPuzzler::LoadPuzzle;

namespace {

// Each test gets a fresh temporary folder and test doubles; values set through Draws feed the
// loader's random choices in order, first the file, then the puzzle.
class PuzzleFolder : public ::testing::Test {
protected:
    Doubles doubles;
    QTemporaryDir dir;

    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lines joined with CR LF, ending in CR LF.
    void WriteLines(const QString& name, const QStringList& lines) {
        // toLatin1 writes each character as one byte and turns any character outside Latin-1 into
        // '?', so these lines must stay within Latin-1.
        Write(name, (lines.join("\r\n") + "\r\n").toLatin1());
    }
    void Draws(std::initializer_list<double> draws) { doubles.random.draws = draws; }
    PuzzleRecord Load() { return LoadPuzzle(dir.path()); }
    // Returns 0 when the load succeeds and the error number when it throws, keeping the error's
    // detail in lastDetail; after a success lastDetail still holds the previous error's detail.
    int ErrorOf() {
        try {
            Load();
        } catch (const RuntimeError& e) {
            lastDetail = e.Detail();
            return e.Number();
        }
        return 0;
    }
    QString lastDetail;
};

// The header the loader accepts; another version or another letter case is rejected with 254.
const QString H = QStringLiteral("QUILLOW/PDATA/1.x");

} // namespace

TEST_F(PuzzleFolder, OneFileAlwaysYieldsThatFile) {
    WriteLines("house.qlz", {H, "C Around the House", "TP 2", "A LEAKY FAUCET", "THE FRONT PORCH"});
    // With one file even 0.99 yields that file, and with two puzzles it picks the second.
    Draws({0.99, 0.99});
    const PuzzleRecord r = Load();
    EXPECT_EQ(r.Category, "Around the House");
    EXPECT_EQ(r.Solution, "THE FRONT PORCH");
    EXPECT_EQ(doubles.random.reseeds, 2);
}

TEST_F(PuzzleFolder, OnlyQlzEndingsCountWhateverTheirCase) {
    WriteLines("X.QLZ", {H, "C Upper", "TP 1", "ONE"});
    Write("X.qlz.txt", "garbage");
    Write("X.ql", "garbage");
    Write("notes.txt", "");
    QDir(dir.path()).mkdir("sub.qlz");
    // Only X.QLZ is counted, so a draw of 0.5 can only land on it; the folder named sub.qlz and
    // the near-miss names are passed over.
    Draws({0.5, 0.0});
    EXPECT_EQ(Load().Category, "Upper");
}

TEST_F(PuzzleFolder, FilesAreDrawnByNumber) {
    WriteLines("a.qlz", {H, "C First", "TP 1", "ONE"});
    WriteLines("b.qlz", {H, "C Second", "TP 1", "TWO"});
    // The results fit the whole part of draw × count, plus one: 0.49 × 2 = 0.98 gives file 1, and
    // 0.5 × 2 = 1.0 gives file 2.
    Draws({0.49, 0.0});
    EXPECT_EQ(Load().Category, "First");
    Draws({0.5, 0.0});
    EXPECT_EQ(Load().Category, "Second");
}

TEST_F(PuzzleFolder, AnyBadHeaderStopsTheGameEvenIfNotDrawn) {
    WriteLines("a.qlz", {H, "C Good", "TP 1", "ONE"});
    WriteLines("b.qlz", {"QUILLOW/PDATA/1.0", "C Bad", "TP 1", "ONE"});
    // Every file's header is checked before the draw, so b.qlz fails the load though 0.0 would
    // draw a.qlz.
    Draws({0.0, 0.0});
    EXPECT_EQ(ErrorOf(), 254);
    EXPECT_TRUE(lastDetail.contains("b.qlz"));
    EXPECT_TRUE(lastDetail.contains("header"));
}

TEST_F(PuzzleFolder, HeaderIsCaseSensitive) {
    WriteLines("a.qlz", {"quillow/pdata/1.x", "C X", "TP 1", "ONE"});
    EXPECT_EQ(ErrorOf(), 254);
}

TEST_F(PuzzleFolder, FolderFailures) {
    EXPECT_EQ(ErrorOf(), 9); // no puzzle files
    // An empty file gives 62 and names it; below, a folder that does not exist gives 76.
    Write("empty.qlz", "");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("empty.qlz"));
    try {
        LoadPuzzle(dir.filePath("missing"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 76);
    }
}

TEST_F(PuzzleFolder, CategoryEntries) {
    // Leading blanks after "C" are dropped, and a bare "C" gives an empty category; the prefix is
    // case-sensitive, so "c" gives 254.
    const std::pair<QString, QString> cases[] = {
        {"C Before and After", "Before and After"},
        {"C  Phrase", "Phrase"},
        {"C", ""},
    };
    for (const auto& [entry, category] : cases) {
        WriteLines("a.qlz", {H, entry, "TP 1", "ONE"});
        EXPECT_EQ(Load().Category, category) << entry;
    }
    WriteLines("a.qlz", {H, "c Phrase", "TP 1", "ONE"});
    EXPECT_EQ(ErrorOf(), 254);
    EXPECT_TRUE(lastDetail.contains("category entry"));
}

TEST_F(PuzzleFolder, CountEntries) {
    // Blanks after TP are skipped and text after the number is ignored, so all three mean 5.
    for (const char* entry : {"TP 5", "TP  5", "TP 5 x"}) {
        WriteLines("a.qlz", {H, "C X", entry, "P1", "P2", "P3", "P4", "P5"});
        Draws({0.0, 0.99});
        EXPECT_EQ(Load().Solution, "P5") << entry;
    }
    // A missing blank or lower case fails the prefix (254); a missing or non-decimal number gives
    // 13; a value outside -32768 to 32767 gives 6.
    const std::pair<QString, int> bad[] = {
        {"TP5", 254},   {"tp 5", 254},   {"TP", 13},       {"TP five", 13},
        {"TP 0x5", 13}, {"TP 32768", 6}, {"TP -32769", 6},
    };
    for (const auto& [entry, number] : bad) {
        WriteLines("a.qlz", {H, "C X", entry, "P1"});
        EXPECT_EQ(ErrorOf(), number) << entry;
        EXPECT_TRUE(lastDetail.contains("count entry")) << lastDetail.toStdString();
    }
}

TEST_F(PuzzleFolder, ZeroOrNegativeCountYieldsTheFirstPuzzle) {
    // A count of zero or less leaves only the first puzzle, whatever the draw.
    for (const char* entry : {"TP 0", "TP -3"}) {
        WriteLines("a.qlz", {H, "C X", entry, "FIRST", "SECOND"});
        Draws({0.0, 0.99});
        EXPECT_EQ(Load().Solution, "FIRST");
    }
}

TEST_F(PuzzleFolder, CountLargerThanThePuzzlesPresent) {
    WriteLines("a.qlz", {H, "C X", "TP 5", "P1", "P2", "P3"});
    // The count, not the puzzles present, sets the range, so drawing puzzle 4 of 5 runs into the
    // end of the file and gives 62.
    Draws({0.0, DrawFor(3, 5)});
    EXPECT_EQ(Load().Solution, "P3");
    Draws({0.0, DrawFor(4, 5)});
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("ends before puzzle entry 4")) << lastDetail.toStdString();
}

TEST_F(PuzzleFolder, OnlyTheFirstCountPuzzlesCanBeChosen) {
    WriteLines("a.qlz", {H, "C X", "TP 3", "P1", "P2", "P3", "P4", "P5", "P6"});
    // Even a draw of 0.9999 stops at puzzle 3, the count; P4 to P6 are never chosen.
    Draws({0.0, 0.9999});
    EXPECT_EQ(Load().Solution, "P3");
}

TEST_F(PuzzleFolder, CommasSplitEntriesUnlessQuoted) {
    // An unquoted comma splits its line, so the count of 3 is met by HELLO, WORLD and the quoted
    // line, which keeps its comma.
    WriteLines("a.qlz", {H, "C X", "TP 3", "HELLO, WORLD", "\"HELLO, WORLD\""});
    Draws({0.0, DrawFor(1, 3)});
    EXPECT_EQ(Load().Solution, "HELLO");
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "WORLD");
    Draws({0.0, DrawFor(3, 3)});
    EXPECT_EQ(Load().Solution, "HELLO, WORLD");
}

TEST_F(PuzzleFolder, BlankLineIsAnEmptyPuzzle) {
    // An empty line still counts as an entry, giving an empty solution.
    WriteLines("a.qlz", {H, "C X", "TP 3", "P1", "", "P3"});
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "");
}

TEST_F(PuzzleFolder, LineEndsAndBlanksAroundEntries) {
    // Lone LF, lone CR, a tab before, trailing blanks after, text after a closing quote.
    Write("a.qlz", "QUILLOW/PDATA/1.x\nC Kitchen\rTP 3\r\n\tPOTS  \t\r\n\"PANS\" trailing\nLAST");
    // A lone CR or LF ends a line like CR LF, tabs and blanks around an entry are dropped, text
    // after the closing quote is dropped, and the last line needs no line end.
    Draws({0.0, DrawFor(1, 3)});
    EXPECT_EQ(Load().Solution, "POTS");
    EXPECT_EQ(Load().Category, "Kitchen");
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "PANS");
    Draws({0.0, DrawFor(3, 3)});
    EXPECT_EQ(Load().Solution, "LAST");
}

TEST_F(PuzzleFolder, DecodesWindows1252AndUtf8) {
    WriteLines("a.qlz", {H, "C Caf\xE9", "TP 1", "CAF\xC9 \x80"});
    // Bytes E9, C9 and 80 read as Windows-1252 give é, É and €.
    QByteArray latin = (H + "\r\nC Caf").toLatin1() + "\xE9\r\nTP 1\r\nCAF\xC9 \x80\r\n";
    Write("a.qlz", latin);
    PuzzleRecord r = Load();
    EXPECT_EQ(r.Category, QStringLiteral("Café"));
    EXPECT_EQ(r.Solution, QStringLiteral("CAFÉ €"));

    // A UTF-8 file with a byte-order mark is read as UTF-8, and the mark does not spoil the
    // header.
    Write("a.qlz",
          QStringLiteral("\uFEFFQUILLOW/PDATA/1.x\r\nC Café\r\nTP 1\r\nNAÏVE\r\n").toUtf8());
    r = Load();
    EXPECT_EQ(r.Category, QStringLiteral("Café"));
    EXPECT_EQ(r.Solution, QStringLiteral("NAÏVE"));
}

TEST_F(PuzzleFolder, EndsBeforeCategoryOrCount) {
    // A file that ends right after the header, or after the category, gives 62 naming the missing
    // entry.
    Write("a.qlz", "QUILLOW/PDATA/1.x\r\n");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("category entry"));
    Write("a.qlz", "QUILLOW/PDATA/1.x\r\nC X\r\n");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("count entry"));
}

// A comma then a line end leaves an empty entry before the next line; reading past the end throws.
TEST(PuzzleEntryReader, CommaAtLineEndLeavesAnEmptyEntry) {
    PuzzleEntryReader reader("A,\r\nB");
    EXPECT_EQ(reader.ReadEntry(), "A");
    EXPECT_EQ(reader.ReadEntry(), "");
    EXPECT_EQ(reader.ReadEntry(), "B");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_THROW(reader.ReadEntry(), RuntimeError);
}

TEST(PuzzleEntryReader, UnclosedQuoteEndsWithItsLine) {
    // An unclosed quote ends at its line end; a quote inside an unquoted entry is kept as text.
    PuzzleEntryReader reader("\"OPEN, ENDED\r\nNEXT LINE\r\n\"A\r\nB\" tail, C\r\n");
    EXPECT_EQ(reader.ReadEntry(), "OPEN, ENDED");
    EXPECT_EQ(reader.ReadEntry(), "NEXT LINE");
    EXPECT_EQ(reader.ReadEntry(), "A");
    EXPECT_EQ(reader.ReadEntry(), "B\" tail");
    EXPECT_EQ(reader.ReadEntry(), "C");
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(PuzzleFolder, NamesThatAreNotFilesArePassedOverWithoutBlocking) {
    WriteLines("good.qlz", {H, "C Good", "TP 1", "ONE"});
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(mkfifo(folder + "/fifo.qlz", 0600), 0); // opening it would wait for a writer
    ASSERT_EQ(symlink(folder.constData(), folder + "/folder.qlz"), 0);
    ASSERT_EQ(symlink("nowhere", folder + "/dangling.qlz"), 0);
    ASSERT_EQ(symlink("loop.qlz", folder + "/loop.qlz"), 0);
    ASSERT_EQ(symlink("/dev/zero", folder + "/zero.qlz"), 0); // would never end
    // The draws 0.0 and 0.99 both give good.qlz, so none of the special names is counted in the
    // draw; opening the FIFO or reading /dev/zero would hang the test.
    for (const double draw : {0.0, 0.99}) {
        Draws({draw, 0.0});
        EXPECT_EQ(Load().Solution, "ONE");
    }
}

TEST_F(PuzzleFolder, LongLinesEndAtTheLongestPuzzle) {
    // A first line of 4 MiB with no line end, and one of NUL bytes: not the header.
    Write("a.qlz", QByteArray(4 << 20, 'Q'));
    EXPECT_EQ(ErrorOf(), 254);
    EXPECT_TRUE(lastDetail.contains("a.qlz"));
    Write("a.qlz", QByteArray(4 << 20, '\0'));
    EXPECT_EQ(ErrorOf(), 254);

    // A puzzle of 100,000 characters is error 6, naming its file; one that is not drawn
    // is passed over; the longest puzzle the game can hold is drawn, in either encoding.
    const QByteArray head = "QUILLOW/PDATA/1.x\r\nC X\r\nTP 2\r\n";
    // Puzzle 1 is too long, but it is only an error when drawn; drawing puzzle 2 passes over it.
    Write("a.qlz", head + QByteArray(100000, 'A') + "\r\nSHORT\r\n");
    Draws({0.0, DrawFor(1, 2)});
    EXPECT_EQ(ErrorOf(), 6);
    EXPECT_TRUE(lastDetail.contains("a.qlz")) << lastDetail.toStdString();
    EXPECT_TRUE(lastDetail.contains("puzzle entry 1")) << lastDetail.toStdString();
    Draws({0.0, DrawFor(2, 2)});
    EXPECT_EQ(Load().Solution, "SHORT");

    const QString e = QStringLiteral("\u00C9");
    // The limit is 32766 characters, not bytes: 32766 É's take 65,532 bytes of UTF-8 and still
    // load, while 32767 of them give 6.
    for (const QByteArray& longest : {QByteArray(32766, 'A'), e.repeated(32766).toUtf8()}) {
        Write("a.qlz", head + longest + "\r\n");
        Draws({0.0, 0.0});
        EXPECT_EQ(Load().Solution.size(), 32766);
    }
    Write("a.qlz", head + e.repeated(32767).toUtf8() + "\r\n");
    Draws({0.0, 0.0});
    EXPECT_EQ(ErrorOf(), 6);

    // The reader stops as soon as the length is passed: from a pipe whose writer holds
    // back the rest of the line, it must not wait for more.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const QByteArray part(40000, 'A');
    // 40,000 bytes, past the longest puzzle, with no line end and the write end still open, so a
    // read that waited for more would block.
    ASSERT_EQ(write(fds[1], part.constData(), part.size()), part.size());
    PuzzleEntryReader reader(fds[0]);
    try {
        reader.ReadEntryBytes();
        ADD_FAILURE() << "no error for a line past the longest puzzle";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), 6);
    }
    close(fds[0]);
    close(fds[1]);
}

TEST_F(PuzzleFolder, ThePlayersOwnFolderJoinsTheDraw) {
    QTemporaryDir user;
    WriteLines("a.qlz", {H, "C Game", "TP 1", "OURS"});
    const auto load = [&] { return LoadPuzzle(QStringList{dir.path(), user.path()}); };
    // An empty folder of the player's, or none at all, draws as before.
    Draws({0.99, 0.0});
    EXPECT_EQ(load().Category, "Game");
    Draws({0.99, 0.0});
    EXPECT_EQ(LoadPuzzle(QStringList{dir.path(), user.filePath("missing")}).Category, "Game");

    QFile mine(user.filePath("mine.qlz"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("QUILLOW/PDATA/1.x\r\nC Mine\r\nTP 1\r\nTHEIRS\r\n");
    mine.close();
    // The player's files follow the game's in the numbering: of two files, 0.49 gives the game's
    // and 0.5 the player's.
    Draws({0.49, 0.0});
    EXPECT_EQ(load().Category, "Game");
    Draws({0.5, 0.0});
    EXPECT_EQ(load().Solution, "THEIRS");

    // An error in the player's file names it with its folder.
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("QUILLOW/PDATA/1.x\r\nC Mine\r\nTP 1\r\n");
    mine.close();
    Draws({0.5, 0.0});
    try {
        load();
        ADD_FAILURE() << "no error for a file without puzzles";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), 62);
        // The detail holds the full path of the file in the player's folder.
        EXPECT_TRUE(error.Detail().contains(user.filePath("mine.qlz")))
            << error.Detail().toStdString();
    }
}

TEST(UserPuzzles, TheGameDrawsFromTheFolderInTheUsersDataFolder) {
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // UserPuzzleFolder follows XDG_DATA_HOME and ends in a slash.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    EXPECT_EQ(modPuzzler::UserPuzzleFolder(), data.path() + "/quillow/Puzzles/");
    QDir(data.path()).mkpath("quillow/Puzzles");
    QFile mine(data.filePath("quillow/Puzzles/mine.qlz"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("QUILLOW/PDATA/1.x\r\nC Mine\r\nTP 1\r\nTHEIRS\r\n");
    mine.close();
    {
        // The inner scope ends the game before the environment is put back.
        Game game;
        // 0.99 picks the last file, which is the player's, because the player's folder is numbered
        // after the game's.
        game.doubles.random.draws = {0.99, 0.0};
        game.Start();
        EXPECT_EQ(game.window().txtCategory->text(), "Mine");
    }
    // An empty saved value is taken as unset, so the variable is removed rather than set empty.
    if (before.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
}
