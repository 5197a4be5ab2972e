/*
 * Mails a notice over SMTP, using libcurl, when a storage-manager connection is lost or restored.
 * callHomeThreadStarter gives each monitor thread a hook that calls send; send collects the
 * recipients and settings, builds the message and passes it to mail for the transfer. Errors on
 * the way are thrown as standard exceptions and end in send, so a mail problem does not reach the
 * monitor thread.
 */
#include "server/sessions/CallHome.h"

#include "server/core/CallHomeMessage.h"
#include "server/core/CallHomeSettings.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace hgserver {

namespace {

//! A host name (letters, digits, hyphens, dot-separated labels) or a dotted IPv4 address; nothing else may name
//! the mail server.
bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    size_t label = 0;
    // Runs one step past the end so that the last label is closed like the others. "mx-1.lan" has
    // labels of 4 and 3 characters and passes; "mx-.lan" fails on the hyphen before the dot, and
    // "a..b" on an empty label. Testing label == 0 first keeps host[i - 1] from being read at i =
    // 0.
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            if (label == 0 || label > 63 || host[i - 1] == '-')
                return false;
            label = 0;
            continue;
        }
        const auto c = static_cast<unsigned char>(host[i]);
        // A hyphen may not open a label. Colon, slash and @ are refused, so the setting cannot
        // carry a port, a path or a user name.
        if (!std::isalnum(c) && !(c == '-' && label > 0))
            return false;
        ++label;
    }
    return true;
}

// Holds a reference, not a copy: the message must outlive the transfer, which it does because mail
// returns only after curl_easy_perform.
struct Upload
{
    const std::string& text;
    size_t sent = 0;
};

// libcurl calls this until it returns 0, which marks the end of the message. With 100 bytes and
// room for 64, the calls return 64, 36 and 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto& upload = *static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t piece = std::min(room, upload.text.size() - upload.sent);
    std::memcpy(buffer, upload.text.data() + upload.sent, piece);
    upload.sent += piece;
    return piece;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using List = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

void check(CURLcode code)
{
    if (code != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(code));
}

void checkUrl(CURLUcode code)
{
    if (code != CURLUE_OK)
        throw std::runtime_error(curl_url_strerror(code));
}

//! Adds to a list, freeing what it holds when it cannot.
void append(List& list, const std::string& item)
{
    // On failure the old list is untouched and still owned by list. On success the returned head
    // is usually the same pointer, so ownership is released first; reset alone would free the list
    // just extended.
    curl_slist* grown = curl_slist_append(list.get(), item.c_str());
    if (grown == nullptr)
        throw std::bad_alloc();
    (void)list.release();
    list.reset(grown);
}

} // namespace

CallHome::CallHome()
{
    // Initialises libcurl once for the process however many CallHome objects are made; a second
    // thread waits here until the first is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CallHome::mail(const std::string& mailHost, const std::string& greeting, const std::string& sender,
                    const std::vector<std::string>& recipients, const std::string& message) const
{
    if (!isHostName(mailHost))
        throw std::runtime_error("The mail server " + mailHost + " could not be reached.");
    // The URL is put together part by part, so that the host setting sets the host and nothing else.
    Url url(curl_url(), curl_url_cleanup);
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!url || !easy)
        throw std::bad_alloc();
    checkUrl(curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0));
    checkUrl(curl_url_set(url.get(), CURLUPART_HOST, mailHost.c_str(), 0));
    checkUrl(curl_url_set(url.get(), CURLUPART_PORT, std::to_string(port).c_str(), 0));
    // For an SMTP URL, libcurl takes the path as the name to give in its greeting to the mail
    // server. Encoding keeps special characters in it from being read as URL syntax.
    checkUrl(curl_url_set(url.get(), CURLUPART_PATH, ("/" + greeting).c_str(), CURLU_URLENCODE));

    List rcpt(nullptr, curl_slist_free_all);
    for (const std::string& recipient : recipients)
        append(rcpt, "<" + recipient + ">");
    Upload upload{message};
    check(curl_easy_setopt(easy.get(), CURLOPT_CURLU, url.get()));
    // Keeps libcurl from using signals for its timeouts, which is needed because the transfer runs
    // on a thread of a multi-threaded server.
    check(curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L));
    // The temporary string is enough here, since libcurl copies string options. The recipient list
    // is not copied and has to live until the transfer ends.
    check(curl_easy_setopt(easy.get(), CURLOPT_MAIL_FROM, ("<" + sender + ">").c_str()));
    check(curl_easy_setopt(easy.get(), CURLOPT_MAIL_RCPT, rcpt.get()));
    check(curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, readMessage));
    check(curl_easy_setopt(easy.get(), CURLOPT_READDATA, &upload));
    check(curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L));
    // curl_easy_setopt takes variable arguments and reads a long here, so the count must be
    // converted explicitly.
    check(curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout.count())));
    check(curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, long(mailTimeout.count())));
    check(curl_easy_perform(easy.get()));
}

void CallHome::send(const ServerContext& context, const CallHomeNotice& notice) const
{
    if (!ServerFlags.isSet(SF_CALLHOME))
        return;
    try {
        std::vector<std::string> recipients;
        if (!ReadCallHomeParms(recipients, context.registry))
            return;
        const std::string mailHost = ServerSettings().MailHost.get();
        // Without a recipient or a mail server there is nothing to send, and the notice ends
        // without a log line.
        if (recipients.empty() || mailHost.empty())
            return;
        const bool down = notice.kind == CallHomeNotice::Kind::Disconnected;
        CallHomeFields fields{notice.siteId,
                              notice.contactInfo,
                              notice.hostName,
                              down,
                              notice.downTime,
                              withoutControls(context.identity.ServerHostName()),
                              {}};
        for (const std::string& recipient : recipients)
            fields.recipients.push_back(withoutControls(recipient));
        const std::string message = buildCallHomeMessage(fields, callHomeTimeNow());
        // An empty greeting is refused by mail servers: the server's host name stands in for it.
        std::string greeting = withoutControls(ServerSettings().MailUser.get());
        if (greeting.empty())
            greeting = fields.serverHostName;
        // Throws when the transfer fails, so the log lines below are reached only after the mail
        // server has taken the message.
        mail(mailHost, greeting, fields.serverHostName, fields.recipients, message);

        auto& log = Logger();
        log.LogColorMsg(LogColor::Red, down ? "Arkelon failure notification sent via E-Mail"
                                            : "Arkelon restart notification sent via E-Mail");
        log.LogColorMsg(LogColor::Red, "to the following recipients:");
        std::string joined;
        for (const std::string& recipient : recipients) {
            log.LogColorMsg(LogColor::Red, "   " + recipient);
            joined += (joined.empty() ? "" : ", ") + recipient;
        }
        log.LogEvent(EVENT_ERROR,
                     std::string(down ? "Arkelon failure notification for " : "Arkelon restart notification for ") +
                         notice.displayName + " at site " + notice.siteId +
                         " sent to the following recipients: " + joined);
    } catch (const std::exception& failure) {
        // A failed mail is dropped here and reported only while SF_DEBUG is set.
        if (ServerFlags.isSet(SF_DEBUG)) {
            Logger().LogColorMsg(LogColor::Red,
                                 "Exception occurred Calling Home - program execution will continue normally.");
            Logger().LogColorMsg(LogColor::Red, std::string("Exception message is ") + failure.what());
        }
    }
}

QNThreadStarter callHomeThreadStarter(std::shared_ptr<const CallHome> callHome)
{
    // Each hook holds its own share of callHome, so the object lives as long as any monitor thread
    // can still call it.
    return [callHome](const std::shared_ptr<ServerContext>& context, const std::string& name) {
        // The hook holds the context weakly: the thread itself keeps it alive while it runs.
        std::weak_ptr<ServerContext> weak = context;
        QNMonitorThread::start(context, name, [callHome, weak](const CallHomeNotice& notice) {
            if (auto alive = weak.lock())
                callHome->send(*alive, notice);
        });
    };
}

} // namespace hgserver
