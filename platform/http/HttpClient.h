#pragma once
// A client for one plain HTTP GET. Callers see only this interface; the
// libcurl back end is in CurlHttpClient.cpp.
//
// Threads: a client belongs to one thread at a time; Get() blocks that thread
// until the reply is complete or the request has failed.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

// The check runs before the main window is first shown, so a dead or silent
// server must not hold the user long; a version text is a few bytes.
inline constexpr std::chrono::milliseconds kHttpConnectTimeout{3000};
inline constexpr std::chrono::milliseconds kHttpTotalTimeout{5000};
inline constexpr qsizetype kHttpMaxBodyBytes = 64 * 1024;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends "GET <path and query> HTTP/1.1" with the Host header and nothing
    // else (no Accept, user agent, cookies or credentials) and returns the
    // body of a reply with status 200, as received.
    // Raises LensoraError for every other status (redirects are not followed),
    // for name resolution, connection, sending and reading errors, when a time
    // limit above runs out, and for a body longer than kHttpMaxBodyBytes.
    virtual QByteArray Get(const QString &url) = 0;
};

// The libcurl back end; http and https URLs.
std::unique_ptr<HttpClient> CreateCurlHttpClient();
