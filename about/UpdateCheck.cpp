/*
 * Builds the update query, fetches it and reduces the outcome to one reply string that callers
 * compare with the fixed replies. The endpoint, the switch file and the HTTP client can each be
 * replaced by a test hook, read at the moment of use. A failed request does not escape as a
 * standard exception but comes back as a reply.
 */
#include "about/UpdateCheck.h"

#include "app/AppPaths.h"
#include "app/BusyCursor.h"
#include "app/Profiles.h"
#include "base/TextUtil.h"
#include "platform/http/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <string_view>

static_assert(std::string_view(kProductVersion) == LENSORA_PROJECT_VERSION,
              "the version sent and shown must be the project's version");

namespace {

// Sent as h: empty, so the query says nothing about who or where the user is.
constexpr char kUpdateQueryHValue[] = "";

// A static inside the function is built on first use, so the hook does not depend on the order in
// which other static objects are initialized.
QString &EndpointUrlForTests() {
    static QString url;
    return url;
}

QString &SwitchFileForTests() {
    static QString path;
    return path;
}

std::function<std::unique_ptr<HttpClient>()> &ClientFactory() {
    static std::function<std::unique_ptr<HttpClient>()> factory;
    return factory;
}

std::unique_ptr<HttpClient> CreateClient() {
    return ClientFactory() ? ClientFactory()() : CreateCurlHttpClient();
}

}  // namespace

QString DefaultUpdateEndpointUrl() { return QStringLiteral(LENSORA_UPDATE_ENDPOINT_URL); }

QString ReadUpdateEndpointUrl(const QString &directory) {
    QFile file(directory + QStringLiteral("/update-endpoint.txt"));
    if (!file.open(QIODevice::ReadOnly)) return DefaultUpdateEndpointUrl();
    // Only the first line counts: a file that starts with a blank line gives the build's endpoint,
    // even if a URL follows.
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    return line.isEmpty() ? DefaultUpdateEndpointUrl() : line;
}

QString UpdateEndpointUrl() {
    if (!EndpointUrlForTests().isEmpty()) return EndpointUrlForTests();
    return ReadUpdateEndpointUrl(QFileInfo(ExecutablePath()).absolutePath());
}

QString BuildUpdateQuery() {
    // The values go in through one arg call, which fills all places in a single pass. With chained
    // calls, a "%2" inside the endpoint or the usage summary would itself be replaced.
    return QStringLiteral("%1?n=%2&v=%3&s=%4&h=%5")
        .arg(UpdateEndpointUrl(), QLatin1String(kProductName), QLatin1String(kProductVersion),
             UsageSummary(), QLatin1String(kUpdateQueryHValue));
}

QString SystemUpdateCheckSwitchFile() {
    return SwitchFileForTests().isEmpty() ? QStringLiteral(LENSORA_NO_UPDATE_CHECK_FILE) : SwitchFileForTests();
}

bool AutomaticUpdateCheckAllowed() {
    // Either side can forbid the check; the file is looked for only when the profile allows it.
    return ProfileAllowsUpdateCheck() && !QFileInfo::exists(SystemUpdateCheckSwitchFile());
}

QString UpdateReplyFromBody(const QByteArray &body) {
    const QString text = QString::fromUtf8(body);
    if (AsciiLowerCase(text) == QLatin1String("latest")) return QString::fromLatin1(kUpdateReplyLatest);
    return text;
}

QString FetchUpdateReply(const QString &url) {
    // Stands outside the try block, so the cursor is restored after a failure as well as after a
    // reply.
    const BusyCursor busy;
    try {
        const std::unique_ptr<HttpClient> client = CreateClient();
        return UpdateReplyFromBody(client->Get(url));
    } catch (const std::exception &) {
        // The user learns only that the check failed, not why.
        return QString::fromLatin1(kUpdateReplyError);
    }
}

QString UpdateStatusLine(const QString &reply) {
    if (reply.isEmpty()) return QString();
    // The two fixed replies must be ruled out first, since any other text is shown as a version
    // number.
    if (reply == QLatin1String(kUpdateReplyError)) return QStringLiteral("Information about updates is unavailable");
    if (reply == QLatin1String(kUpdateReplyLatest)) return QStringLiteral("Your current version is the latest");
    return QStringLiteral("New version: %1 is available").arg(reply);
}

void SetUpdateEndpointUrlForTests(const QString &url) { EndpointUrlForTests() = url; }

void SetSystemUpdateCheckSwitchFileForTests(const QString &path) { SwitchFileForTests() = path; }

void SetHttpClientFactoryForTests(std::function<std::unique_ptr<HttpClient>()> factory) {
    ClientFactory() = std::move(factory);
}
