// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window toolkit seam: the operations of the platform's toolkit and run-time that
// the game calls outside its own windows. The real implementation (QtToolkit) shows Qt
// boxes and ends the process; the test double answers boxes from a script and records
// everything.

#include "game/ProgramEnd.h"
#include "game/RuntimeError.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace quillow {

// Message box styles and answers the game uses.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbYesNo = 4,
    vbQuestion = 32,
    vbInformation = 64,
};
enum MsgBoxResult : int {
    vbOK = 1,
    vbYes = 6,
    vbNo = 7,
};

// The game's title, shown on a box that has no title of its own.
inline const QString AppTitle = QStringLiteral("Quillow");

// Thrown by a toolkit that does not really end the process (the test double), so that
// no code of the caller runs after End(). The dispatch boundary swallows it.
struct ProgramEnded {};

class IToolkit {
public:
    virtual ~IToolkit() = default;

    // Modal message box; an empty title shows AppTitle. Returns vbOK, vbYes or vbNo.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // Modal input box with an empty default; the typed text, or "" when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title) = 0;
    // Redraw a window before returning.
    virtual void Repaint(QWidget* window) = 0;
    // End the program at once, after the hooks registered with AtEnd have run. Never returns.
    [[noreturn]] virtual void End(int exitCode = 0) = 0;
    // The program's folder, without a trailing slash.
    virtual QString AppPath() = 0;
    virtual int VersionMajor() { return 0; }
    virtual int VersionMinor() { return 3; }
    // The report of an error that nothing trapped: standard error first, then a box,
    // then the program ends with a non-zero status. Never returns.
    [[noreturn]] virtual void ReportError(const RuntimeError& error) = 0;
};

IToolkit& Toolkit();
void SetToolkit(std::unique_ptr<IToolkit> toolkit);

// AtEnd and RunEndHooks (game/ProgramEnd.h): the real End() runs the hooks.

// The dispatch boundary: runs one event handler of the game. A run-time error that
// escapes it goes to the error report; the end of the program stops it quietly. No
// exception ever crosses into Qt's event dispatch.
void Guarded(const std::function<void()>& handler);

} // namespace quillow
