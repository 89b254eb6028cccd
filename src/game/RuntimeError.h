// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-time errors of the game. Every failure the game cannot recover from is one of
// these numbered errors; nothing traps them except the speech class, so they reach
// the error report (see ui/Toolkit.h), which shows the number, its standard text and
// any detail, and ends the program.

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace quillow {

enum ErrorNumber : int {
    ErrOverflow = 6,
    ErrSubscriptOutOfRange = 9,
    ErrTypeMismatch = 13,
    ErrInternal = 51,
    ErrInputPastEndOfFile = 62,
    ErrPermissionDenied = 70,
    ErrPathNotFound = 76,
    ErrBadPuzzleFile = 254,
};

// The standard text of a run-time error number ("Overflow", "Type mismatch", ...).
// Numbers without a text of their own get the generic "Application-defined or
// object-defined error".
QString ErrorText(int number);

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number, QString detail = {});

    int Number() const { return number_; }
    // What helps a person mend the cause: for a puzzle file, its name and what was wrong.
    const QString& Detail() const { return detail_; }
    // "Run-time error '254':\n\nApplication-defined or object-defined error" plus the detail.
    QString Report() const;

private:
    int number_;
    QString detail_;
};

// Checked arithmetic. Counts, text positions and spin values are 16-bit; money is
// 32-bit. A result outside the range raises error 6 (overflow).
std::int16_t Checked16(long long value);
std::int32_t Checked32(long long value);
inline std::int16_t Add16(std::int16_t a, std::int16_t b) {
    return Checked16(static_cast<long long>(a) + b);
}
inline std::int16_t Mul16(std::int16_t a, std::int16_t b) {
    return Checked16(static_cast<long long>(a) * b);
}
inline std::int32_t Add32(std::int32_t a, std::int32_t b) {
    return Checked32(static_cast<long long>(a) + b);
}
inline std::int32_t Sub32(std::int32_t a, std::int32_t b) {
    return Checked32(static_cast<long long>(a) - b);
}
inline std::int32_t Mul32(std::int32_t a, std::int32_t b) {
    return Checked32(static_cast<long long>(a) * b);
}

// Booleans of the game are 16-bit: true is -1, false is 0.
constexpr std::int16_t True16 = -1;
constexpr std::int16_t False16 = 0;
inline std::int16_t ToBool16(bool b) {
    return b ? True16 : False16;
}

} // namespace quillow
