#pragma once
// The update check: the query sent to the maker's endpoint and the reply it
// is reduced to. Runs on the GUI thread and blocks it.

#include <QString>
#include <functional>
#include <memory>

class HttpClient;

inline constexpr char kProductName[] = "Lensora";
inline constexpr char kProductVersion[] = "2.35.8";

// The update replies besides a version text (any other non-empty text) and the
// empty text (the endpoint answered with an empty body).
inline constexpr char kUpdateReplyError[] = "Error";
inline constexpr char kUpdateReplyLatest[] = "Latest";

// The build's endpoint (CMake cache variable LENSORA_UPDATE_ENDPOINT_URL).
QString DefaultUpdateEndpointUrl();
// The first line of "update-endpoint.txt" in `directory`, trimmed; the build's
// endpoint when the file is missing or that line is empty.
QString ReadUpdateEndpointUrl(const QString &directory);
// The endpoint in use: ReadUpdateEndpointUrl of the executable's folder.
QString UpdateEndpointUrl();

// The endpoint with "?n=", "&v=", "&s=" (the usage summary) and "&h=" (empty:
// nothing that could identify the user or the machine), nothing percent-encoded.
QString BuildUpdateQuery();

// The reply for a body received with status 200: "Latest" when the body is
// "latest" in any mix of ASCII capitals and small letters, else the body
// unchanged, line breaks and blanks included.
QString UpdateReplyFromBody(const QByteArray &body);

// GETs `url` under the busy cursor: the reply for the body, or "Error" when
// the request fails in any way.
QString FetchUpdateReply(const QString &url);

// The file whose presence switches the automatic checks off for every user of
// the machine (CMake cache variable LENSORA_NO_UPDATE_CHECK_FILE, by default
// /etc/lensora/no-update-check).
QString SystemUpdateCheckSwitchFile();
// Whether a check may run by itself, at start-up and when the about window
// opens: not while the system's switch file exists, nor when the profile
// loaded last holds UpdateCheck=0. "Check for Update" asks whatever they say.
bool AutomaticUpdateCheckAllowed();

// The about window's status line for a reply.
QString UpdateStatusLine(const QString &reply);

// Test hooks. An empty URL, or an empty factory, restores the normal one.
void SetUpdateEndpointUrlForTests(const QString &url);
void SetSystemUpdateCheckSwitchFileForTests(const QString &path);
void SetHttpClientFactoryForTests(std::function<std::unique_ptr<HttpClient>()> factory);

// The dialogs of the "Check for Update" command. The presenter shows one with
// an OK button; tests replace it, an empty function restores message boxes.
enum class UpdateDialogKind { Error, Information };
using UpdateDialogPresenter =
    std::function<void(UpdateDialogKind kind, const QString &title, const QString &text)>;
void SetUpdateDialogPresenter(UpdateDialogPresenter presenter);
