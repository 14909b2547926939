/*
 * Performs one blocking HTTP GET with libcurl and returns the body of a 200 reply. Every Get()
 * makes its own handle, header list and Transfer, so calls share only the process-wide curl
 * start-up. While curl_easy_perform runs, it hands each piece of the body to CollectBody, which
 * gathers it in the Transfer. Get() then checks for an overlong body, curl's own result and the
 * HTTP status, in that order.
 */
#include "platform/http/HttpClient.h"

#include "base/LensoraError.h"

#include <curl/curl.h>

#include <new>
#include <utility>

namespace {

// curl_global_init once, before the first handle; cleaned up at exit.
class CurlGlobal {
public:
    CurlGlobal() : code_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal() {
        if (code_ == CURLE_OK) curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal &) = delete;
    CurlGlobal &operator=(const CurlGlobal &) = delete;
    CURLcode code() const { return code_; }

private:
    CURLcode code_;
};

// The static is built on the first call, once even if threads race for it, and keeps its code:
// after a failed start every later call throws again without a retry.
void EnsureCurlGlobal() {
    static const CurlGlobal global;
    if (global.code() != CURLE_OK)
        throw LensoraError(QStringLiteral("libcurl cannot start: %1")
                               .arg(QString::fromUtf8(curl_easy_strerror(global.code()))));
}

struct EasyDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// What CollectBody leaves for Get(). The callback runs inside curl's C code and must not throw, so
// it only notes an overrun here, and Get() raises the error once curl has returned.
struct Transfer {
    QByteArray body;
    bool tooLarge = false;
};

// Collects the body; a body over the limit ends the transfer. curl's
// CURLOPT_MAXFILESIZE only stops bodies whose length is announced in advance.
size_t CollectBody(char *data, size_t size, size_t count, void *userdata) noexcept {
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t bytes = size * count;
    // The body never grows past the limit, so the difference cannot go negative and wrap in the
    // cast. With 65000 bytes held, 536 more still fit and 537 end the transfer.
    if (bytes > static_cast<size_t>(kHttpMaxBodyBytes - transfer->body.size())) {
        transfer->tooLarge = true;
        // Any count other than the one offered makes curl stop with a write error.
        return 0;
    }
    try {
        transfer->body.append(data, static_cast<qsizetype>(bytes));
    } catch (const std::bad_alloc &) {
        // tooLarge stays false, so Get() reports curl's write error and not an overlong reply.
        return 0;
    }
    return bytes;
}

// curl_easy_setopt is variadic and converts nothing: the value must already have the type the
// option reads, hence the 1L and the casts to long and curl_off_t at the calls.
template <typename Value>
void SetOption(CURL *handle, CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK)
        throw LensoraError(QStringLiteral("libcurl refused option %1: %2")
                               .arg(static_cast<int>(option))
                               .arg(QString::fromUtf8(curl_easy_strerror(code))));
}

class CurlHttpClient final : public HttpClient {
public:
    QByteArray Get(const QString &url) override;
};

QByteArray CurlHttpClient::Get(const QString &url) {
    EnsureCurlGlobal();
    const EasyHandle easy(curl_easy_init());
    // An "Accept:" entry with no value removes curl's default "Accept: */*".
    const HeaderList headers(curl_slist_append(nullptr, "Accept:"));
    if (!easy || !headers) throw LensoraError(QStringLiteral("libcurl cannot create a request"));

    CURL *const handle = easy.get();
    const QByteArray urlBytes = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer;

    SetOption(handle, CURLOPT_ERRORBUFFER, errorText);
    SetOption(handle, CURLOPT_URL, urlBytes.constData());
    SetOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(handle, CURLOPT_HTTPGET, 1L);
    SetOption(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    SetOption(handle, CURLOPT_HTTPHEADER, headers.get());
    SetOption(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // The program takes no configuration from the environment: without this,
    // curl would route the request through any proxy named in http_proxy.
    SetOption(handle, CURLOPT_PROXY, "");
    // Time-outs on a thread that must not receive SIGALRM.
    SetOption(handle, CURLOPT_NOSIGNAL, 1L);
    SetOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kHttpConnectTimeout.count()));
    SetOption(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(kHttpTotalTimeout.count()));
    SetOption(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kHttpMaxBodyBytes));
    SetOption(handle, CURLOPT_WRITEFUNCTION, &CollectBody);
    SetOption(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    // Tested before the general failure, as an overrun found by CollectBody comes back as a mere
    // write error.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw LensoraError(QStringLiteral("The reply of %1 is longer than %2 bytes").arg(url).arg(kHttpMaxBodyBytes));
    if (code != CURLE_OK) {
        // The buffer stays empty when curl has no detail to add; the general text for the code
        // serves then.
        const QString reason = QString::fromUtf8(errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
        throw LensoraError(QStringLiteral("%1: %2").arg(url, reason));
    }
    // To curl a 404 or an unfollowed 302 is a completed transfer, so the status needs its own
    // test.
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        throw LensoraError(QStringLiteral("%1 answered with status %2").arg(url).arg(status));
    // A member is not moved from implicitly on return; without std::move this would copy.
    return std::move(transfer.body);
}

}  // namespace

std::unique_ptr<HttpClient> CreateCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }
