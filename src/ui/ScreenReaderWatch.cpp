// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenReaderWatch.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>

namespace quillow {

namespace {

const QString ConnectionName = QStringLiteral("quillow-screen-reader-watch");

// The registry's answer, a list of (listener, event) pairs: does anyone listen for the
// focus, as a screen reader does?
bool SomeoneFollowsTheFocus(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    bool found = false;
    list.beginArray();
    while (!list.atEnd()) {
        QString listener, event;
        list.beginStructure();
        list >> listener >> event;
        list.endStructure();
        // Kept as "Object:StateChanged:Focused" or "Focus::"; asked for in either spelling.
        const QString name = event.toLower().remove(u'-');
        if (name.startsWith(QLatin1String("focus:")) ||
            name.startsWith(QLatin1String("object:statechanged:focused")))
            found = true;
    }
    list.endArray();
    return found;
}

QDBusMessage RegisteredEvents() {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
}

} // namespace

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
    timer_.setInterval(EverySeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, [this] { Ask(false); });
    timer_.start();
    // The first answer is waited for: the game's first words go the right way.
    Ask(true);
}

ScreenReaderWatch::~ScreenReaderWatch() {
    bus_.reset();
    QDBusConnection::disconnectFromBus(ConnectionName);
}

// The accessibility bus: where the environment says, else where the session's bus
// launcher says (never started for us: no bus, no screen reader).
bool ScreenReaderWatch::Connect() {
    if (bus_ && bus_->isConnected())
        return true;
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected()) {
            timer_.stop(); // no desktop session: no screen reader can come
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        call.setAutoStartService(false);
        const QDBusReply<QString> reply = session.call(call, QDBus::Block, 1000);
        if (!reply.isValid())
            return false;
        address = reply.value();
    }
    QDBusConnection::disconnectFromBus(ConnectionName);
    bus_ =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, ConnectionName));
    return bus_->isConnected();
}

void ScreenReaderWatch::Ask(bool wait) {
    if (asking_)
        return;
    if (!Connect()) {
        listening_ = false;
        return;
    }
    QDBusMessage call = RegisteredEvents();
    call.setAutoStartService(false);
    asking_ = true;
    QDBusPendingCall pending = bus_->asyncCall(call, 2000);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // A registry that does not answer in time (it may be waiting on this very
        // program) tells nothing: the last answer stands.
        if (!w->isError())
            listening_ = SomeoneFollowsTheFocus(w->reply());
        asking_ = false;
        w->deleteLater();
    });
    if (!wait)
        return;
    // The first answer is waited for, the game answering the bus meanwhile: the registry
    // asks the game about itself when it first appears there.
    QElapsedTimer waited;
    waited.start();
    while (asking_ && waited.elapsed() < 2500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
}

} // namespace quillow
