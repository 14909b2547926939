/*
 * Plays a scripted HTTP server for the tests. The constructor binds and listens, then starts the
 * thread; Run accepts connections in turn, and Serve reads a request, logs it and acts out the
 * behaviour set by then. The waits poll the stop pipe beside the socket, so one byte from the
 * destructor ends the thread wherever it waits. The mutex guards the behaviour, the response and
 * the request log, which both threads use; descriptors and port are set before the thread starts.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes a file descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The source is left with -1, so just one of the two objects closes the descriptor.
    Descriptor(Descriptor &&other) noexcept : fd_(other.release()) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void Require(bool ok, const char *what) {
    if (!ok) throw std::runtime_error(std::string("LocalHttpServer: ") + what + " failed");
}

// Closing with a zero linger time sends RST instead of FIN.
void ResetOnClose(int connection) {
    // This only arms the reset; it goes out when the Descriptor in Run closes the connection after
    // Serve returns.
    const linger abort{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// A TCP socket bound to a free port of the loopback address, and that port.
Descriptor BoundLoopbackSocket(quint16 &port) {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    Require(socket.get() >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    Require(::bind(socket.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "bind");
    socklen_t length = sizeof address;
    Require(::getsockname(socket.get(), reinterpret_cast<sockaddr *>(&address), &length) == 0, "getsockname");
    port = ntohs(address.sin_port);
    return socket;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    quint16 port = 0;
    Descriptor listener = BoundLoopbackSocket(port);
    // From here the kernel queues connections, so a client may connect before the thread reaches
    // its first accept.
    Require(::listen(listener.get(), 8) == 0, "listen");
    int stop[2];
    Require(::pipe2(stop, O_CLOEXEC) == 0, "pipe2");
    // The local Descriptor owns the listener until the last Require has passed, because a
    // constructor that throws runs no destructor. The thread starts last, as Run reads these
    // members without a lock.
    port_ = port;
    listener_ = listener.release();
    stopRead_ = stop[0];
    stopWrite_ = stop[1];
    thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // A byte in the pipe wakes every wait of the server thread for good.
    const char byte = 0;
    while (::write(stopWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
    // Join before closing: the thread may still be polling these descriptors.
    thread_.join();
    ::close(listener_);
    ::close(stopRead_);
    ::close(stopWrite_);
}

void LocalHttpServer::Set(Behaviour behaviour, const QByteArray &response) {
    // One lock for both values keeps Serve from pairing a new behaviour with an old response.
    const std::lock_guard lock(mutex_);
    behaviour_ = behaviour;
    response_ = response;
}

QString LocalHttpServer::Url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery);
}

QList<QByteArray> LocalHttpServer::Requests() const {
    // Serve logs a request before it answers, so a client that has its reply will find its request
    // in this copy.
    const std::lock_guard lock(mutex_);
    return requests_;
}

QByteArray LocalHttpServer::Ok(const QByteArray &body) { return Reply("HTTP/1.1 200 OK", QByteArray(), body); }

QByteArray LocalHttpServer::Reply(const QByteArray &statusLine, const QByteArray &headers, const QByteArray &body) {
    // The headers stand directly before Content-Length, so they must be empty or end with a line
    // break. A body of "latest" gives "Content-Length: 6".
    return statusLine + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// True when `fd` is ready for `events` (or has an error or hang-up to
// report); false once the server is stopping.
bool LocalHttpServer::WaitFor(int fd, short events) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {stopRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The stop pipe is tested first, so stopping wins even when the socket is ready too.
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

void LocalHttpServer::Run() {
    while (WaitFor(listener_, POLLIN)) {
        // Non-blocking, so that recv and send return EAGAIN after a stale readiness report instead
        // of blocking where the stop pipe cannot wake them.
        Descriptor connection(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection.get() >= 0) Serve(connection.get());
    }
}

void LocalHttpServer::Serve(int connection) {
    QByteArray request;
    // The search covers everything received so far, so a blank line split over two reads is still
    // found.
    while (!request.contains("\r\n\r\n")) {
        if (!WaitFor(connection, POLLIN)) return;
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // If the client closes early or the read fails, what has arrived is still logged and the
        // behaviour still carried out.
        if (got <= 0) break;
        request.append(buffer, got);
    }
    Behaviour behaviour;
    QByteArray response;
    {
        // Only the copying is locked; a slow answer must not hold up Set or Requests.
        const std::lock_guard lock(mutex_);
        requests_.append(request);
        behaviour = behaviour_;
        response = response_;
    }
    switch (behaviour) {
    case Behaviour::Answer:
        SendAll(connection, response);
        break;
    case Behaviour::Silent:
        // Hold the connection open until the client closes it.
        while (WaitFor(connection, POLLIN)) {
            char buffer[256];
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        break;
    case Behaviour::Reset:
        ResetOnClose(connection);
        break;
    case Behaviour::Trickle:
        for (qsizetype i = 0; i < response.size(); ++i) {
            if (!SendAll(connection, response.mid(i, 1)) || !ClientStaysFor(connection, kTrickleInterval)) break;
        }
        break;
    case Behaviour::SendThenReset:
        // A reset discards what is still unsent: the bytes go out first.
        if (SendAll(connection, response)) WaitUntilDelivered(connection);
        ResetOnClose(connection);
        break;
    }
}

// False when the client gave up (a body over its limit, say) or the server
// is stopping.
bool LocalHttpServer::SendAll(int connection, const QByteArray &bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(connection, POLLOUT)) return false;
        // send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a broken
        // connection into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t put = ::send(connection, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        sent += put;
    }
    return true;
}

// Waits `time`; false as soon as the client closes or the server stops.
bool LocalHttpServer::ClientStaysFor(int connection, std::chrono::milliseconds time) {
    // A fixed end time keeps early wake-ups from stretching the wait.
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        pollfd fds[2] = {{connection, POLLIN, 0}, {stopRead_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) {
            // Incoming bytes are read and dropped; left in place, they would make every further
            // poll return at once.
            char buffer[256];
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
        }
    }
}

// Until the client has acknowledged every byte sent (on loopback at once), at
// most a second.
void LocalHttpServer::WaitUntilDelivered(int connection) {
    for (int i = 0; i < 100; ++i) {
        int unacknowledged = 0;
        // SIOCOUTQ gives the bytes not yet acknowledged. If the query itself fails, the wait ends
        // as well.
        if (::ioctl(connection, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0) return;
        // Serves as a pause that a closing client or a stopping server cuts short; 100 rounds of
        // 10 ms make up the second.
        if (!ClientStaysFor(connection, std::chrono::milliseconds(10))) return;
    }
}

RefusingPort::RefusingPort() {
    quint16 port = 0;
    Descriptor socket = BoundLoopbackSocket(port);
    port_ = port;
    socket_ = socket.release();
}

RefusingPort::~RefusingPort() { ::close(socket_); }

QString RefusingPort::Url() const { return QStringLiteral("http://127.0.0.1:%1/update.php").arg(port_); }
