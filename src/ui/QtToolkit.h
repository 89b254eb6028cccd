// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window toolkit: Qt message and input boxes, the program's folder, and the
// end of the process.

#include "ui/Toolkit.h"

namespace quillow {

class QtToolkit : public IToolkit {
public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title) override;
    void Repaint(QWidget* window) override;
    [[noreturn]] void End(int exitCode = 0) override;
    QString AppPath() override;
    int VersionMajor() override;
    int VersionMinor() override;
    [[noreturn]] void ReportError(const RuntimeError& error) override;
};

} // namespace quillow
