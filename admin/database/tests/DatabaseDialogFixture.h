// The database dialogs on the fake shell: the browser started with ARKDB1 connected (connection 5), and a
// simulated relational manager that answers every SQL request the plug-in sends from a catalogue written by the
// generator (sample.qd, or a fixture text of the test), run by SQLite with the catalogue attached as SYSADM. Rows
// go one per piece (as the server sends them) or several per piece; no rows give column count 0; a statement
// SQLite cannot run (the manager's DDL) comes back as a database error with SQLite's text. A script of the test
// may answer a request first; command-language requests are kept and answered by the test's own answer. The
// answering runs on a timer, so it also answers inside a dialog's waits.
#pragma once

#include "../../browser/tests/BrowserFixture.h"

#include "sim/qd/CatalogExtension.h"
#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include "shell/testing/WhenShown.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace arkadmin::testing {

inline std::string sampleCatalogueText()
{
    std::ifstream in(qdsim::sampleCataloguePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

//! The sample catalogue with lines added at the end of ARKDB1 (before TESTDB).
inline std::string sampleWith(const std::string& lines)
{
    std::string text = sampleCatalogueText();
    const auto at = text.find("database TESTDB");
    return text.insert(at == std::string::npos ? text.size() : at, lines + "\n");
}

//! A row of the list: its caption and its sub-items.
inline QStringList rowCells(const ui::TListView& list, int index)
{
    const ui::TListItem* row = list.item(index);
    QStringList texts{row->Caption()};
    texts << row->SubItems();
    return texts;
}

//! Every row of the list, its cells joined by "/".
inline QStringList rowTexts(const ui::TListView& list)
{
    QStringList texts;
    for (int index = 0; index < list.count(); ++index)
        texts << rowCells(list, index).join('/');
    return texts;
}

//! The entries of a combo box.
inline QStringList comboTexts(const QComboBox& box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

//! One database's catalogue, queried as the relational manager would answer.
class SimulatedCatalogue
{
public:
    explicit SimulatedCatalogue(const std::string& fixture = sampleCatalogueText(), const std::string& name = "ARKDB1")
    {
        auto model = qdsim::parseCatalogFixture(fixture);
        EXPECT_TRUE(model) << model.error().text;
        if (!model)
            return;
        auto written = qdsim::writeCatalogues(*model, m_folder.path());
        EXPECT_TRUE(written) << written.error().text;
        EXPECT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        EXPECT_EQ(qdsim::registerCatalogueFunctions(m_db), SQLITE_OK);
        const std::string attach =
            "ATTACH DATABASE '" + qdsim::catalogueFileOf((m_folder.path() / name).string()) + "' AS SYSADM";
        EXPECT_EQ(sqlite3_exec(m_db, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }
    ~SimulatedCatalogue()
    {
        if (m_db)
            sqlite3_close(m_db);
    }
    SimulatedCatalogue(const SimulatedCatalogue&) = delete;
    SimulatedCatalogue& operator=(const SimulatedCatalogue&) = delete;

    struct Result
    {
        std::string error; //!< SQLite's text; empty on success
        std::vector<std::string> names;
        std::vector<std::vector<std::string>> rows;
    };

    Result run(const std::string& sql) const
    {
        Result result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            result.error = sqlite3_errmsg(m_db);
            return result;
        }
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            result.names.emplace_back(sqlite3_column_name(statement, i));
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.emplace_back(text ? text : "");
            }
            result.rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE)
            result.error = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return result;
    }

    //! The reply pieces of the request: an error, column count 0, or the rows `perPiece` to a piece.
    std::vector<Bytes> reply(uint16_t formId, const std::string& sql, size_t perPiece = 1) const
    {
        const Result result = run(sql);
        if (!result.error.empty())
            return {databaseError(MT_QDREQUEST, formId, -1, "[SQLite] " + result.error)};
        if (result.rows.empty())
            return {sqlResult(formId, SEQ_ONLY, 0, {}, {})};
        std::vector<Bytes> pieces;
        const int32_t columns = int32_t(result.names.size());
        for (size_t first = 0; first < result.rows.size(); first += perPiece) {
            std::vector<std::string> values;
            for (size_t row = first; row < std::min(first + perPiece, result.rows.size()); ++row)
                values.insert(values.end(), result.rows[row].begin(), result.rows[row].end());
            const bool isFirst = first == 0;
            const bool isLast = first + perPiece >= result.rows.size();
            const uint8_t sequence = isFirst && isLast ? SEQ_ONLY : isFirst ? SEQ_FIRST : isLast ? SEQ_LAST : SEQ_NEXT;
            pieces.push_back(
                sqlResult(formId, sequence, columns, isFirst ? result.names : std::vector<std::string>{}, values));
        }
        return pieces;
    }

private:
    TempFolder m_folder;
    sqlite3* m_db = nullptr;
};

class DatabaseDialogs : public BrowserTest
{
protected:
    void TearDown() override
    {
        watch.cancel();
        m_pump.reset();
        BrowserTest::TearDown();
    }

    //! Signed on with the relational release, ARKDB1 connected (connection 5); every later SQL request answered.
    void connected(const std::string& qd = "3.3", uint32_t privs = Priv::ALLPRIVILEGE,
                   const std::string& fixture = sampleCatalogueText(), const std::string& account = "ADMIN")
    {
        Session session;
        session.qd = qd;
        session.privs = privs;
        session.account = account;
        start(session);
        answerChain({"ARKDB1"});
        main->Password.assign("admin1");
        browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        // The account's own privileges, asked for when the account list holds it: no row.
        const std::vector<SentMessage> asked = shell.takeSent();
        if (std::any_of(asked.begin(), asked.end(), [](const SentMessage& m) { return m.bytes[0] == MT_QDREQUEST; }))
            reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
        shell.takeSent();
        catalogue = std::make_unique<SimulatedCatalogue>(fixture);
        m_pump = std::make_unique<QTimer>();
        m_pump->setInterval(1);
        QObject::connect(m_pump.get(), &QTimer::timeout, [this] { serve(); });
        m_pump->start();
    }

    //! Answers what was sent since the last call.
    void serve()
    {
        for (const SentMessage& message : shell.takeSent()) {
            if (message.bytes.size() < 4)
                continue;
            const uint16_t formId = uint16_t(message.bytes[2] | message.bytes[3] << 8);
            if (message.bytes[0] == MT_COMMAND) {
                commandLines.push_back(message.text());
                if (commandScript) {
                    deliver(commandScript(message.text(), formId));
                    continue;
                }
            }
            if (message.bytes[0] != MT_QDREQUEST) {
                unanswered.push_back(message.bytes);
                if (recordScript)
                    deliver(recordScript(message.bytes, formId));
                continue;
            }
            const SentQuery query = sentQuery(message);
            sent.push_back(query);
            std::optional<std::vector<Bytes>> pieces;
            if (script)
                pieces = script(query.sql, formId);
            if (!pieces)
                pieces = catalogue->reply(formId, query.sql, perPiece);
            deliver(std::move(*pieces));
        }
    }

    //! Delivered from a timer of its own, so that the pump is free to answer inside the waits that the reply
    //! starts (a timer does not fire again while its own handler runs).
    void deliver(std::vector<Bytes> replies)
    {
        QTimer::singleShot(0, m_pump.get(), [this, replies = std::move(replies)] {
            for (const Bytes& piece : replies)
                shell.receive(netId, piece);
        });
    }

    //! Runs the pump until the condition holds (generous limit).
    bool until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    //! The dialog made with the main form as owner, preset and shown (not modally); its opening requests answered.
    template <typename Dialog> Dialog& shown(const std::function<void(Dialog&)>& preset = {})
    {
        auto* dialog = new Dialog(main); // owned by the main form
        dialog->frmMain = main;
        if (preset)
            preset(*dialog);
        dialog->show();
        settle();
        return *dialog;
    }

    //! Lets the pump answer everything outstanding.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            QTest::qWait(5);
            serve();
        }
    }

    //! The SQL texts answered since the last call.
    std::vector<std::string> takeSQL()
    {
        std::vector<std::string> texts;
        for (const SentQuery& query : sent)
            texts.push_back(query.sql);
        sent.clear();
        return texts;
    }

    std::unique_ptr<SimulatedCatalogue> catalogue;
    std::function<std::optional<std::vector<Bytes>>(const std::string& sql, uint16_t formId)> script;
    //! Answers the command lines the plug-in sends (the pieces of the reply); unset, commands go unanswered.
    std::function<std::vector<Bytes>(const std::string& line, uint16_t formId)> commandScript;
    size_t perPiece = 1;
    //! Answers the other records (names and connect requests); the records are also kept in `unanswered`.
    std::function<std::vector<Bytes>(const Bytes& record, uint16_t formId)> recordScript;
    //! The records other than SQL requests (cancel, names and connect records, commands), in the order sent.
    std::vector<Bytes> unanswered;
    std::vector<SentQuery> sent;
    //! The command lines sent, in order.
    std::vector<std::string> commandLines;
    hgtesting::FormWatch watch;

private:
    std::unique_ptr<QTimer> m_pump;
};

} // namespace arkadmin::testing
