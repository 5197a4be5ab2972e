// The call-home mail through the whole server to the mail sink: the down and up mails with their SMTP dialogue,
// headers and body, the log lines and the event; the settings that send nothing; texts with line breaks; and a mail
// server that refuses or stalls, which leaves the storage-manager thread running.
#include "server/core/CallHomeSettings.h"
#include "server/core/ServerFlags.h"
#include "server/tests/ServerHarness.h"
#include "sim/mail/SmtpSink.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

constexpr const char* QN1 = "QN1 (dns=127.0.0.1)";

std::vector<std::string> linesOf(const std::string& data)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(data.substr(start, end - start));
    return lines;
}

bool hasLineStarting(const std::vector<std::string>& lines, std::string_view start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

class CallHomeMail : public ServerHarness
{
public:
    void setMailHost(const std::string& host) { registry->writeString(serverKey("CallHome"), "MailHost", host); }
    void switchOff() { ServerFlags.clear(SF_CALLHOME); }
    void clearRecipients()
    {
        registry->deleteTree(serverKey("CallHome\\Recipients"));
        registry->createKey(serverKey("CallHome\\Recipients"));
    }

    smtpsink::SmtpSink sink;

protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        ASSERT_TRUE(sink.start().ok());
        callHome->port = sink.port();
        callHome->connectTimeout = 5s;
        callHome->mailTimeout = 20s;
        // The server takes the switch from its configuration at start.
        registry->writeString(serverKey(), "CallHome", "Yes");
        setMailHost("127.0.0.1");
        registry->writeString(serverKey("CallHome"), "MailUser", "helmgate-test");
        addRecipient("ops@example.com");
        addRecipient("desk@example.com");
        qn->script("sh sys site_id", {{"Site_id = \"SITE7\""}});
        qn->script("service tp ! sh cat $HOME//CHCONFIG", {{"line 1", "line 2", "Call the desk"}});
        qn->script("service tp ! sh hostname", {{"arkhost"}});
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& line : log.lines())
                std::cerr << "LOG " << line.colour << " " << line.text << "\n";
        if (HasFailure())
            for (const auto& line : sink.dialogue())
                std::cerr << "SMTP " << line << "\n";
        ServerHarness::TearDown();
        sink.stop();
    }

    void addRecipient(const std::string& address)
    {
        registry->writeString(serverKey("CallHome\\Recipients"), address, std::string(AddedByAdminComment));
    }

    std::shared_ptr<QNMonitorThread> thread() const
    {
        return std::dynamic_pointer_cast<QNMonitorThread>(context->QNThreadList.findByName("QN1"));
    }

    //! Starts the server and waits until the storage manager's identity is known, so that the mails carry it.
    void startWithIdentity()
    {
        startServer();
        ASSERT_TRUE(waitUntil([&] { return thread()->hostName() == "arkhost"; }, 20s));
    }

    size_t redCount(const std::string& text) const
    {
        const auto reds = log.texts(LogColor::Red);
        return size_t(std::count(reds.begin(), reds.end(), text));
    }
};

TEST_F(CallHomeMail, ALossMailsDownAndTheReturnMailsUp)
{
    startWithIdentity();
    // A session's call that meets the lost storage manager reports it on the session's thread.
    thread()->ProcQNDisconnect();
    ASSERT_TRUE(sink.waitForMessages(1, 20s));
    const smtpsink::Message down = sink.messages().at(0);
    EXPECT_EQ(down.greeting, "helmgate-test");
    const std::string host = context->identity.ServerHostName();
    EXPECT_EQ(down.from, "<" + host + ">");
    EXPECT_EQ(down.recipients, (std::vector<std::string>{"<ops@example.com>", "<desk@example.com>"}));
    const auto lines = linesOf(down.data);
    ASSERT_EQ(lines.size(), 13u) << down.data;
    EXPECT_EQ(lines[0], "From: \"CALL HOME from HGServer at SITE7\" <" + host + ">");
    EXPECT_EQ(lines[1], "To: ops@example.com, desk@example.com");
    EXPECT_EQ(lines[2], "Subject: FROM arkhost CALL_HOME X.arkhost.CALL");
    EXPECT_TRUE(lines[3].starts_with("Date: ")) << lines[3];
    EXPECT_EQ(lines[4], "X-Mailer: Helmgate Server");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Site ID:        SITE7");
    EXPECT_EQ(lines[7], "Contact info:   Call the desk");
    EXPECT_TRUE(lines[8].starts_with("Occurred at:    ")) << lines[8];
    EXPECT_EQ(lines[9], "Event type:     HG detected that Arkelon disconnected (18)");
    EXPECT_EQ(lines[10], "Error text:     HG detected that Arkelon disconnected");
    EXPECT_EQ(lines[11], " ");
    EXPECT_EQ(lines[12], "Process:        Helmgate Server on " + host);

    // The dialogue: a greeting by name, the envelope, the data, and the end.
    const auto dialogue = sink.dialogue();
    EXPECT_TRUE(hasLineStarting(dialogue, "C: EHLO helmgate-test"));
    EXPECT_TRUE(hasLineStarting(dialogue, "C: MAIL FROM:<" + host + ">"));
    EXPECT_TRUE(hasLineStarting(dialogue, "C: RCPT TO:<ops@example.com>"));
    EXPECT_TRUE(hasLineStarting(dialogue, "C: RCPT TO:<desk@example.com>"));
    EXPECT_TRUE(hasLineStarting(dialogue, "C: QUIT"));

    // The log: the notice line, then the recipients' heading and one line per recipient; the event names both.
    const auto reds = log.texts(LogColor::Red);
    const auto notice = std::find(reds.begin(), reds.end(), "Arkelon failure notification sent via E-Mail");
    ASSERT_NE(notice, reds.end());
    ASSERT_GE(reds.end() - notice, 4);
    EXPECT_EQ(std::vector<std::string>(notice + 1, notice + 4),
              (std::vector<std::string>{"to the following recipients:", "   ops@example.com", "   desk@example.com"}));
    const auto events = log.events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& event) {
        return event.first == EVENT_ERROR &&
               event.second == std::string("Arkelon failure notification for ") + QN1 +
                                   " at site SITE7 sent to the following recipients: ops@example.com, desk@example.com";
    }));

    // The next sign-on reports the return, with the down time.
    ASSERT_TRUE(sink.waitForMessages(2, 20s)) << "no up mail";
    const auto up = linesOf(sink.messages().at(1).data);
    ASSERT_EQ(up.size(), 13u);
    EXPECT_EQ(up[9], "Event type:     HG detected that Arkelon reconnected (160)");
    EXPECT_TRUE(up[10].starts_with("Error text:     HG detected that Arkelon reconnected - down time was 0 days, 0 "
                                   "hours, 0 minutes, "))
        << up[10];
    // The sink has the mail before the server has logged it.
    EXPECT_TRUE(waitUntil([&] { return redCount("Arkelon restart notification sent via E-Mail") == 1; }));
    EXPECT_EQ(sink.messages().size(), 2u);
}

struct SilentCase
{
    const char* name;
    std::function<void(CallHomeMail&)> arrange;
};

class CallHomeSilent : public CallHomeMail, public ::testing::WithParamInterface<SilentCase>
{
};

TEST_P(CallHomeSilent, NothingIsSentOrLogged)
{
    // The settings are read at each mail, so they change after the start (which fills in missing defaults).
    startWithIdentity();
    GetParam().arrange(*this);
    thread()->ProcQNDisconnect();
    EXPECT_EQ(sink.connections(), 0u);
    EXPECT_EQ(redCount("Arkelon failure notification sent via E-Mail"), 0u);
    EXPECT_EQ(redCount("Exception occurred Calling Home - program execution will continue normally."), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CallHomeSilent,
    ::testing::Values(SilentCase{"switched_off", [](CallHomeMail& test) { test.switchOff(); }},
                      SilentCase{"no_recipient", [](CallHomeMail& test) { test.clearRecipients(); }},
                      SilentCase{"no_mail_host", [](CallHomeMail& test) { test.setMailHost(""); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallHomeMail, LineBreaksInTheSiteIdOrARecipientAddNoHeader)
{
    qn->script("sh sys site_id", {{"Site_id = \"SITE7\r\nBcc: thief@example.com\""}});
    addRecipient("third@example.com\r\nBcc: other@example.com");
    startWithIdentity();
    thread()->ProcQNDisconnect();
    ASSERT_TRUE(sink.waitForMessages(1, 20s));
    const smtpsink::Message mail = sink.messages().at(0);
    const auto lines = linesOf(mail.data);
    EXPECT_FALSE(hasLineStarting(lines, "Bcc:")) << mail.data;
    EXPECT_EQ(lines.size(), 13u);
    for (const std::string& recipient : mail.recipients)
        EXPECT_EQ(recipient.find_first_of("\r\n"), std::string::npos);
    const auto dialogue = sink.dialogue();
    EXPECT_FALSE(hasLineStarting(dialogue, "C: Bcc:"));
}

struct FailureCase
{
    const char* name;
    bool debug;
    std::function<void(CallHomeMail&)> arrange;
};

class CallHomeFailure : public CallHomeMail, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CallHomeFailure, TheStorageManagerThreadGoesOn)
{
    const FailureCase& failure = GetParam();
    // The daily log's switch, as the server reads it at start.
    registry->writeString(serverKey("Debug"), "Debug", failure.debug ? "Yes" : "No");
    failure.arrange(*this);
    callHome->connectTimeout = 1s;
    callHome->mailTimeout = 2s;
    startWithIdentity();
    // The loss is found by the thread's own automatic command at its next tick (the release is asked for until it
    // is known), so the mail runs on the storage-manager thread.
    const size_t signons = qn->count("CON ");
    qn->script("sh sys release", CommandScript{{}, 0, 0ms, false, LQNRC_SESSION_ENDED});
    const std::string first = "Exception occurred Calling Home - program execution will continue normally.";
    // The thread signs on again after the failed mail, and so it went on.
    ASSERT_TRUE(waitUntil([&] { return qn->count("CON ") > signons; }, 30s)) << "the thread did not go on";
    EXPECT_EQ(redCount("Arkelon failure notification sent via E-Mail"), 0u);
    if (failure.debug) {
        const auto reds = log.texts(LogColor::Red);
        const auto at = std::find(reds.begin(), reds.end(), first);
        ASSERT_NE(at, reds.end());
        ASSERT_NE(at + 1, reds.end());
        EXPECT_TRUE((at + 1)->starts_with("Exception message is ")) << *(at + 1);
    } else {
        EXPECT_EQ(redCount(first), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MailServer, CallHomeFailure,
    ::testing::Values(
        FailureCase{"refused_debug", true, [](CallHomeMail& test) { test.sink.refuse("MAIL"); }},
        FailureCase{"refused", false, [](CallHomeMail& test) { test.sink.refuse("MAIL"); }},
        FailureCase{"unreachable_debug", true, [](CallHomeMail& test) { test.sink.stop(); }},
        FailureCase{"stalled_debug", true, [](CallHomeMail& test) { test.sink.stallAfterGreeting(true); }},
        FailureCase{"stalled", false, [](CallHomeMail& test) { test.sink.stallAfterGreeting(true); }},
        FailureCase{"not_a_host_name_debug", true, [](CallHomeMail& test) { test.setMailHost("127.0.0.1/evil?x"); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
