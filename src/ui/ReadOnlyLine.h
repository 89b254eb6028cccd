// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only, one-line text box (the money and the category) that a screen reader reads
// whole. Qt's own accessible line edit reports its text attributes as empty runs, and a
// screen reader that trims the line to those runs drops its last character ("$850" heard
// as "$85"); this box reports one run over the whole text, as the multi-line boxes do.
// Otherwise it is an ordinary QLineEdit: same role, name, read-only state and geometry,
// except that it does not select its text when Tab brings the focus (a screen reader would
// say the value twice and "selected", and the selection colours are hard to read).

#include <QLineEdit>

namespace quillow {

class ReadOnlyLine : public QLineEdit {
    Q_OBJECT
public:
    explicit ReadOnlyLine(const QString& text, QWidget* parent = nullptr);
    explicit ReadOnlyLine(QWidget* parent = nullptr) : ReadOnlyLine(QString(), parent) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace quillow
