// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a screen reader listens on the accessibility bus, asked again every second.
//
// What tells is the bus registry's list of event listeners: a screen reader registers for
// the focus events of every application, and the registry drops its listeners as soon as
// it is gone. The bus's ScreenReaderEnabled flag does not tell: a screen reader started by
// hand leaves it false, and one that quits or dies leaves it as it was.

#include <QObject>
#include <QTimer>

#include <memory>

class QDBusConnection;

namespace quillow {

class ScreenReaderWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(QObject* parent);
    ~ScreenReaderWatch() override;
    bool Listening() const { return listening_; }

    static constexpr int EverySeconds = 1;

private:
    bool Connect();
    void Ask(bool wait);

    std::unique_ptr<QDBusConnection> bus_;
    bool listening_ = false;
    bool asking_ = false;
    QTimer timer_;
};

} // namespace quillow
