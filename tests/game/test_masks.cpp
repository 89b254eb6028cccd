// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/RuntimeError.h"
#include "game/modPuzzler.h"

#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::modPuzzler;

// Letters A to Z of either case become underscores; digits, punctuation and an existing underscore
// stay, and É stays as lower-case é.
TEST(MaskPuzzle, HidesLettersAToZOnly) {
    EXPECT_EQ(MaskPuzzle("Top 10 Hits!"), "___ 10 ____!");
    EXPECT_EQ(MaskPuzzle(""), "");
    EXPECT_EQ(MaskPuzzle(QStringLiteral("ÉCOLE")), QStringLiteral("é____"));
    EXPECT_EQ(MaskPuzzle("A_B"), "___");
    EXPECT_EQ(MaskPuzzle("ROCK & ROLL-IN', YES"), "____ & ____-__', ___");
}

// The guess is case-blind and only its first character counts, so "th" reveals the T's; every
// revealed letter shows in capitals.
TEST(RevealLetter, ShowsTheLetterInCapitals) {
    EXPECT_EQ(RevealLetter("___ 10 ____!", "Top 10 Hits!", "t"), "T__ 10 __T_!");
    EXPECT_EQ(RevealLetter("___ 10 ____!", "Top 10 Hits!", "T"), "T__ 10 __T_!");
    EXPECT_EQ(RevealLetter("___ 10 ____!", "Top 10 Hits!", "th"), "T__ 10 __T_!");
    // Earlier letters come from the display, not the solution.
    EXPECT_EQ(RevealLetter("T__ 10 __T_!", "Top 10 Hits!", "O"), "TO_ 10 __T_!");
}

// The whole display is upper-cased even when the letter is absent (é to É), and an empty guess
// changes nothing.
TEST(RevealLetter, LetterNotThereLeavesTheDisplayUpperCased) {
    EXPECT_EQ(RevealLetter(QStringLiteral("é____"), QStringLiteral("ÉCOLE"), "z"),
              QStringLiteral("É____"));
    EXPECT_EQ(RevealLetter("_", "_", "_"), "_");
    EXPECT_EQ(RevealLetter("__", "ab", ""), "__");
}

TEST(RevealLetter, LengthMismatchIsError) {
    // Unequal lengths return the text ERROR instead of throwing.
    EXPECT_EQ(RevealLetter("___", "ab", "a"), "ERROR");
    EXPECT_EQ(RevealLetter("_", "ab", "a"), "ERROR");
}

// 32766 is the longest text these functions take: at 32767 a length mismatch still gives ERROR,
// since the length check comes first, but equal lengths throw error 6.
TEST(RevealLetter, OverlongTextOverflowsAfterTheLengthCheck) {
    const QString longText(32767, u'a');
    EXPECT_EQ(RevealLetter("short", longText, "a"), "ERROR");
    try {
        RevealLetter(QString(32767, u'_'), longText, "a");
        FAIL() << "expected overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    EXPECT_EQ(CountLetter(QString(32766, u'a'), "a"), 32766);
}

TEST(CountLetter, CountsTheFirstCharacterCaseBlind) {
    EXPECT_EQ(CountLetter("Banana", "A"), 3);
    EXPECT_EQ(CountLetter("Banana", "an"), 3);
    EXPECT_EQ(CountLetter("Banana", ""), 0);
    EXPECT_EQ(CountLetter("___ 10 ____!", "_"), 7);
    EXPECT_EQ(CountLetter("", "a"), 0);
}
