// The browser on a fake shell: a main form whose session data the test sets (privileges, releases, interface
// level, account), the browser made and started as the start-up makes it, and helpers that answer its requests
// with hand-built records or with real reply texts of the simulated storage manager's sample site.
#pragma once

#include "../../frame/tests/PluginFixture.h"
#include "../../frame/tests/SiteReplies.h"

#include "admin/browser/Base.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Privileges.h"

#include "sim/engine/QnDate.h"
#include "sim/engine/TemporarySite.h"

#include "ui/Screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace arkadmin::testing {

struct Session
{
    uint32_t privs = Priv::ALLPRIVILEGE;
    std::string qn = "5.6";
    std::string qd = "2.4";
    int32_t intf = 2;
    std::string account = "ADMIN";
};

inline Bytes namesReply(uint16_t formId, int32_t status, const std::vector<std::string>& names)
{
    Bytes record = header(MT_QDNAMES, formId);
    appendInt32(record, status);
    appendInt32(record, int32_t(names.size()));
    for (const std::string& name : names) {
        appendInt32(record, 0);
        Bytes field(kDatabaseNameSize, 0);
        std::copy_n(name.begin(), std::min(name.size(), kDatabaseNameSize), field.begin());
        record.insert(record.end(), field.begin(), field.end());
    }
    return record;
}

//! A database error reply with its text (an SQL or connect reply).
inline Bytes databaseError(uint8_t type, uint16_t formId, int32_t code, std::string_view text)
{
    Bytes record = header(type, formId);
    appendInt32(record, code);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

//! A successful connect reply with the connection id.
inline Bytes connectReply(uint16_t formId, int32_t connectionId)
{
    Bytes record = header(MT_QDCONNECT, formId);
    appendInt32(record, 0);
    appendInt32(record, connectionId);
    return record;
}

//! The SQL text and connection id of a sent SQL request.
struct SentQuery
{
    std::string sql;
    int32_t connection = 0;
    bool operator==(const SentQuery&) const = default;
};
inline SentQuery sentQuery(const SentMessage& message)
{
    if (message.bytes.size() <= kSQLTextOffset || message.bytes[0] != MT_QDREQUEST)
        return {};
    const auto begin = message.bytes.begin() + kSQLTextOffset;
    const int32_t connection =
        int32_t(message.bytes[8] | message.bytes[9] << 8 | message.bytes[10] << 16 | uint32_t(message.bytes[11]) << 24);
    return {std::string(begin, std::find(begin, message.bytes.end(), uint8_t(0))), connection};
}
inline void PrintTo(const SentQuery& query, std::ostream* out)
{
    *out << "{\"" << query.sql << "\" on " << query.connection << "}";
}

//! Answers the segment filter with the result once it shows.
inline void answerFilter(QObject* owner, QString result)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, result] {
        for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
            if (auto* filter = dynamic_cast<TfrmSegFilter*>(entry.data()); filter && filter->isVisible()) {
                poll->stop();
                poll->deleteLater();
                EXPECT_EQ(filter->windowTitle(), " Filter List");
                if (result == "ALL") {
                    filter->edtTag->setText(QStringLiteral("*")); // every tag, nothing else ticked
                    filter->btnOK->click();
                } else if (result == "CANCEL")
                    filter->btnCancel->click();
                else {
                    filter->Hint = result;
                    filter->setModalResult(ui::ModalResult::Ok);
                }
                return;
            }
    });
    poll->start();
}

class BrowserTest : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell, m_configuration);
        netId = uint32_t(shell.intf->NetId);
        shell.takeSent();
    }

    void TearDown() override { ui::Screen::instance().setCursor(ui::Cursor::Default); }

    //! The browser made and started for the session, as the end of the start-up does.
    TfrmBase& start(const Session& session = {})
    {
        main->Privs = session.privs;
        main->QNVer.Release = session.qn;
        main->QDVer.Release = session.qd;
        main->IntfVersion = session.intf;
        main->Account = session.account;
        main->TreeWidth = 170;
        browser = new TfrmBase(main->pnlClient); // owned by the panel
        main->frmBase = browser;
        browser->StartUp(main);
        return *browser;
    }

    //! The command lines sent since the last call.
    std::vector<std::string> commands()
    {
        std::vector<std::string> lines;
        for (const SentMessage& message : shell.takeSent()) {
            if (message.bytes[0] == MT_COMMAND)
                lines.push_back(message.text());
            else
                lines.push_back("type " + std::to_string(message.bytes[0]));
        }
        return lines;
    }

    //! The command lines sent since the last call, each answered with the site's reply; the lines.
    std::vector<std::string> answered()
    {
        const std::vector<std::string> lines = commands();
        if (!lines.empty())
            replyText(siteReply(lines.back()));
        return lines;
    }

    //! A reply to the browser's outstanding request.
    void reply(const Bytes& record) { shell.receive(netId, record); }
    void replyText(std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        reply(commandReply(uint16_t(browser->Tag), text, sequence));
    }
    void replyNames(int32_t status, const std::vector<std::string>& names)
    {
        reply(namesReply(uint16_t(browser->Tag), status, names));
    }
    //! An SQL reply piece to the browser's outstanding request.
    void rows(uint8_t sequence, int32_t columns, const std::vector<std::string>& names,
              const std::vector<std::string>& values, int32_t error = 0)
    {
        reply(sqlResult(uint16_t(browser->Tag), sequence, columns, names, values, error));
    }
    //! The SQL texts the browser has sent since the last call.
    std::vector<std::string> queries()
    {
        std::vector<std::string> sent;
        for (const SentMessage& message : shell.takeSent())
            sent.push_back(sentQuery(message).sql);
        return sent;
    }

    //! The sample site's reply text to the line, as the console server hands it on.
    std::string siteReply(std::string_view line) { return m_site.reply(line); }

    //! Answers every command the browser sends with the site's reply, and the names request with the names.
    void answerChain(const std::vector<std::string>& databases = {"ARKDB1", "TESTDB"})
    {
        for (int step = 0; step < 10; ++step) {
            const std::vector<SentMessage> sent = shell.takeSent();
            if (sent.empty())
                return;
            const SentMessage& last = sent.back();
            if (last.bytes[0] == MT_QDNAMES)
                replyNames(0, databases);
            else if (last.bytes[0] == MT_COMMAND)
                replyText(siteReply(last.text()));
        }
    }

    //! The tree node at the path of node texts below the root ("VSETs/PRIMARY1/FSETs"); null when none.
    ui::TTreeNode* node(const QString& path) const
    {
        ui::TTreeNode* at = browser->tnRoot;
        for (const QString& step : path.split('/'))
            at = TfrmBase::FindChildNode(at, step);
        return at;
    }

    void select(const QString& path)
    {
        ui::TTreeNode* target = node(path);
        ASSERT_NE(target, nullptr) << path.toStdString();
        browser->tvQNObjects->setSelected(target);
    }

    QStringList childTexts(const ui::TTreeNode* node) const
    {
        QStringList texts;
        for (int index = 0; node && index < node->Count(); ++index)
            texts << node->Item(index)->Text();
        return texts;
    }

    QStringList captions(const ui::TListView& list) const
    {
        QStringList texts;
        for (int index = 0; index < list.count(); ++index)
            texts << list.item(index)->Caption();
        return texts;
    }

    //! The six edit commands' states as the edit-state mask writes them.
    std::string editState() const
    {
        std::string mask;
        for (const QToolButton* button :
             {main->btnProps, main->btnCreate, main->btnCopy, main->btnDelete, main->btnPrint, main->btnExport})
            mask += button->isEnabled() ? 'E' : 'D';
        return mask;
    }

    static ui::Cursor cursor() { return ui::Screen::instance().cursor(); }

    FakeShell shell;
    TfrmMain* main = nullptr;
    //! The build whose instance SetUp opens; a fixture of the older build sets it in its constructor.
    Configuration m_configuration = Configuration::Current;
    TfrmBase* browser = nullptr;
    uint32_t netId = 0;
    SiteReplies m_site;
};

} // namespace arkadmin::testing
