#pragma once
// A small HTTP server on 127.0.0.1 for the update tests. It runs on a thread
// of its own, serves one connection at a time, records the bytes of every
// request (up to and including the blank line) and answers as told.

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <mutex>
#include <thread>

class LocalHttpServer {
public:
    enum class Behaviour {
        Answer,         // send the given bytes, then close
        Silent,         // read the request, answer nothing, wait until the client gives up
        Reset,          // read the request, then reset the connection
        Trickle,        // send the given bytes one at a time, kTrickleInterval apart,
                        // until all are sent or the client gives up
        SendThenReset,  // send the given bytes, wait until the client has them, then
                        // reset the connection
    };
    static constexpr std::chrono::milliseconds kTrickleInterval{500};

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // How the next connections are handled; `response` is sent as it is.
    void Set(Behaviour behaviour, const QByteArray &response = QByteArray());
    void AnswerWith(const QByteArray &response) { Set(Behaviour::Answer, response); }

    quint16 Port() const { return port_; }
    QString Url(const QString &pathAndQuery = QStringLiteral("/update.php")) const;
    QList<QByteArray> Requests() const;

    // A reply with status 200 and a Content-Length.
    static QByteArray Ok(const QByteArray &body);
    // A reply with any status line, extra header lines ("Name: value\r\n" each)
    // and a body with its Content-Length.
    static QByteArray Reply(const QByteArray &statusLine, const QByteArray &headers, const QByteArray &body);

private:
    void Run();
    void Serve(int connection);
    bool WaitFor(int fd, short events);
    bool SendAll(int connection, const QByteArray &bytes);
    bool ClientStaysFor(int connection, std::chrono::milliseconds time);
    void WaitUntilDelivered(int connection);

    int listener_ = -1;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    Behaviour behaviour_ = Behaviour::Answer;
    QByteArray response_;
    QList<QByteArray> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses every connection: bound for the life of
// the object, so that nothing else takes it, but never listening.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    QString Url() const;

private:
    int socket_ = -1;
    quint16 port_ = 0;
};
