// SPDX-License-Identifier: GPL-3.0-or-later
// The display keeps the solution's length, also for letters whose upper- or lower-case
// form is longer than the letter itself ("ß" upper-cases to "SS", "İ" lower-cases to
// "i" and a combining dot). Found by the puzzle-file fuzzer: a Windows-1252 puzzle
// holding byte 0xDF (ß) turned the display into "ERROR" after the first called letter.

#include "game/modPuzzler.h"

#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::modPuzzler;

TEST(MaskLengths, SharpSIsShownAsItselfThroughEveryReveal) {
    const QString solution = QStringLiteral("GROßE STRAßE");
    QString display = MaskPuzzle(solution);
    EXPECT_EQ(display, QStringLiteral("___ß_ ____ß_"));
    display = RevealLetter(display, solution, "E");
    EXPECT_EQ(display, QStringLiteral("___ßE ____ßE"));
    display = RevealLetter(display, solution, "S");
    EXPECT_EQ(display, QStringLiteral("___ßE S___ßE"));
    EXPECT_EQ(CountLetter(display, "_"), 6);
}

TEST(MaskLengths, LettersWithLongerCaseFormsKeepTheirPlace) {
    // Dotted capital I (not among the hidden letters, like É), the "ff" ligature, n after
    // an apostrophe, and a letter beyond 16 bits (Deseret long I), two code units.
    const QString solution = QStringLiteral("İKİ ﬀ ŉ 𐐀");
    const QString display = MaskPuzzle(solution);
    ASSERT_EQ(display.size(), solution.size());
    EXPECT_EQ(display, QStringLiteral("İ_İ ﬀ ŉ 𐐨"));
    const QString revealed = RevealLetter(display, solution, "k");
    ASSERT_EQ(revealed.size(), solution.size());
    EXPECT_EQ(revealed, QStringLiteral("İKİ ﬀ ŉ 𐐀"));
    EXPECT_EQ(CountLetter(revealed, "_"), 0);
}
