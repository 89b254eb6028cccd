// The screen reader's speech on Linux: speech-dispatcher, the server that the desktop
// screen reader speaks through, reached with libspeechd.
//
// Texts are queued at the "message" priority, which never cuts off the screen reader's
// own speech; an interrupt cancels only this program's queued speech. Nothing here may
// hold the game for long or end it: the connection is opened on a helper thread with a
// time limit, every later exchange has a time limit on the socket, and a server that
// goes away only makes SayString throw SpeechEngineUnavailable.

#include "speech/SpeechEngines.h"

#include <libspeechd.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quillow {

namespace {

// Closes a connection. One that broke has closed its socket already; its number may
// belong to another file by now, so spd_close must not close it a second time.
void CloseConnection(SPDConnection* connection) {
    if (connection == nullptr)
        return;
    if (connection->stream == nullptr)
        connection->socket = -1;
    spd_close(connection);
}

// One attempt to open the connection, shared by the game and the helper thread that
// makes it. When the game has stopped waiting, the helper closes what it opened.
struct Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    SPDConnection* connection = nullptr;
    std::string error;
};

// The Unix socket the server is expected on; empty when it is reached another way.
std::string ServerSocketPath() {
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    std::string path;
    if (address != nullptr && address->method == SPD_METHOD_UNIX_SOCKET &&
        address->unix_socket_name != nullptr)
        path = address->unix_socket_name;
    SPDConnectionAddress__free(address);
    std::free(error);
    return path;
}

SPDConnection* Open(std::chrono::milliseconds timeout) {
    // Start the server on demand only where it would normally live: with an address
    // given, whoever gave it runs the server.
    const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    if (!autospawn) {
        // No socket, no server: say so without a connection attempt.
        const std::string path = ServerSocketPath();
        if (!path.empty() && access(path.c_str(), F_OK) != 0)
            throw SpeechEngineUnavailable("cannot reach the speech server: no socket at " + path);
    }
    auto opening = std::make_shared<Opening>();
    std::thread([opening, autospawn] {
        char* error = nullptr;
        SPDConnection* connection =
            spd_open2("quillow", "main", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
        std::lock_guard lock(opening->mutex);
        if (error != nullptr) {
            opening->error = error;
            std::free(error);
        }
        if (opening->abandoned)
            CloseConnection(connection);
        else
            opening->connection = connection;
        opening->done = true;
        opening->finished.notify_all();
    }).detach();

    std::unique_lock lock(opening->mutex);
    if (!opening->finished.wait_for(lock, timeout, [&] { return opening->done; })) {
        opening->abandoned = true;
        throw SpeechEngineUnavailable("the speech server does not answer");
    }
    SPDConnection* connection = opening->connection;
    if (connection == nullptr)
        throw SpeechEngineUnavailable("cannot reach the speech server: " + opening->error);
    if (connection->stream == nullptr) { // it hung up on our greeting
        CloseConnection(connection);
        throw SpeechEngineUnavailable("the speech server closed the connection");
    }

    // From now on no single exchange may wait longer than the time limit.
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(usec / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(usec % 1000000);
    setsockopt(connection->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(connection->socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return connection;
}

// The text as it goes to the server: UTF-8, every line break as CR LF (so that a line
// starting with "." is escaped on the way), no NUL characters.
QByteArray ForTheWire(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    lines.replace(QChar(u'\0'), u' ');
    return lines.toUtf8();
}

class SpeechDispatcherReader : public IScreenReaderEngine {
public:
    explicit SpeechDispatcherReader(std::chrono::milliseconds timeout) : timeout_(timeout) {
        // A server that dies while we write to it must not take the game with it.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~SpeechDispatcherReader() override { CloseConnection(connection_); }

    void SayString(const QString& text, bool interrupt) override {
        if (!broken_.empty())
            throw SpeechEngineUnavailable(broken_);
        if (connection_ == nullptr) {
            try {
                connection_ = Open(timeout_);
            } catch (const SpeechEngineUnavailable& e) {
                broken_ = e.what();
                throw;
            }
        }
        if (interrupt && spd_cancel(connection_) != 0)
            Fail("the speech server did not take the cancel");
        const QByteArray utf8 = ForTheWire(text);
        if (utf8.trimmed().isEmpty())
            return; // nothing to hear
        if (spd_say(connection_, SPD_MESSAGE, utf8.constData()) < 0)
            Fail("the speech server did not take the text");
    }

    void Cancel() noexcept override {
        if (connection_ != nullptr && broken_.empty())
            spd_cancel(connection_);
    }

private:
    [[noreturn]] void Fail(const std::string& why) {
        broken_ = why;
        CloseConnection(connection_);
        connection_ = nullptr;
        throw SpeechEngineUnavailable(why);
    }

    std::chrono::milliseconds timeout_;
    SPDConnection* connection_ = nullptr;
    std::string broken_; // why the connection cannot be used; empty while it can
};

} // namespace

std::unique_ptr<IScreenReaderEngine> MakeSpeechDispatcherReader(std::chrono::milliseconds timeout) {
    return std::make_unique<SpeechDispatcherReader>(timeout);
}

} // namespace quillow
