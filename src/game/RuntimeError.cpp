// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/RuntimeError.h"

#include <limits>

namespace quillow {

// Numbers without a case of their own, such as ErrBadPuzzleFile (254), fall to the default and
// share the generic text.
QString ErrorText(int number) {
    switch (number) {
    case ErrOverflow:
        return QStringLiteral("Overflow");
    case ErrSubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case ErrTypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrInternal:
        return QStringLiteral("Internal error");
    case ErrInputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case ErrPermissionDenied:
        return QStringLiteral("Permission denied");
    case ErrPathNotFound:
        return QStringLiteral("Path not found");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// what() carries only the number and its standard text, for example "Run-time error 6: Overflow";
// the detail is kept apart for Report.
RuntimeError::RuntimeError(int number, QString detail)
    : std::runtime_error(
          QStringLiteral("Run-time error %1: %2").arg(number).arg(ErrorText(number)).toStdString()),
      number_(number), detail_(std::move(detail)) {}

// With number 6 and no detail this gives "Run-time error '6':\n\nOverflow"; a detail is added
// after one more blank line only when it is not empty.
QString RuntimeError::Report() const {
    QString text =
        QStringLiteral("Run-time error '%1':\n\n%2").arg(number_).arg(ErrorText(number_));
    if (!detail_.isEmpty())
        text += QStringLiteral("\n\n") + detail_;
    return text;
}

// The range check comes before the cast, so the value never wraps: 32767 passes, while 32768
// raises error 6 with no detail.
std::int16_t Checked16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        throw RuntimeError(ErrOverflow);
    return static_cast<std::int16_t>(value);
}

// Same rule as Checked16, over the 32-bit range.
std::int32_t Checked32(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw RuntimeError(ErrOverflow);
    return static_cast<std::int32_t>(value);
}

} // namespace quillow
