/*
 * Sends the records for the database names and for one session, and turns the answers into state
 * the reports build on. connectDB asks for the database in m_database, readConnect sets
 * m_connected and m_token from the answer, and disconnectDB uses all three to end the session. A
 * caller must therefore disconnect before it changes m_database or connects again.
 */
#include "admin/database/VSETSession.h"

#include "admin/database/VSETReport.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/ReplyTimeouts.h"

#include "ui/Screen.h"

#include <QLabel>

namespace arkadmin::database {

VSETSession::VSETSession(TfrmQDObjs& dialog) : m_dialog(dialog), m_vset(dialog.parameter()) {}

void VSETSession::log(const std::string& text) const
{
    if (main())
        main()->LogDebug(text);
}

int32_t VSETSession::newTag()
{
    // Needs the main form, which is used here without a test.
    const int32_t tag = main()->NextTag();
    m_dialog.Tag = tag;
    return tag;
}

void VSETSession::send(const Bytes& record)
{
    // Without a main form, an interface or its NetSend the record is dropped, and the caller is
    // not told.
    if (hgshared::THGInterface* intf = main() ? main()->Intf() : nullptr; intf && intf->NetSend)
        intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
}

void VSETSession::status(const std::string& text)
{
    m_dialog.pnlStatus->setText(QString::fromStdString(text));
}

void VSETSession::requestNames()
{
    if (!main())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    const int32_t tag = newTag();
    main()->armReplyTimer(ReplyWatch::SQLStatement);
    send(buildNamesRequest(uint16_t(tag)));
    log("\r\n>> F" + std::to_string(tag) + ": Requested DB names");
}

void VSETSession::appendNames(std::span<const uint8_t> message)
{
    const DatabaseNames read = readDatabaseNames(message);
    if (!read.note.empty())
        log("\r\n>> " + read.note);
    m_names.insert(m_names.end(), read.names.begin(), read.names.end());
}

void VSETSession::connectDB()
{
    const int32_t tag = newTag();
    send(buildConnectRequest(uint16_t(tag), m_database));
    main()->armReplyTimer(ReplyWatch::SQLStatement);
    log("\r\n>> F" + std::to_string(tag) + ": Requested DB \"" + m_database + "\" connect");
}

bool VSETSession::readConnect(std::span<const uint8_t> message)
{
    const ConnectAnswer answer = readConnectAnswer(message);
    const std::string tag = std::to_string(m_dialog.Tag);
    // After a failed connect m_token keeps its former value; the cleared flag is what stops
    // disconnectDB from using it.
    m_connected = answer.error == 0;
    if (!m_connected) {
        log("\r\n>> F" + tag + ": \"" + m_database + "\" connection failed");
        return false;
    }
    m_token = answer.token;
    log("\r\n>> F" + tag + ": \"" + m_database + "\" connected OK");
    return true;
}

void VSETSession::disconnectDB()
{
    if (!m_connected || !main())
        return;
    // Cleared before the send, so a second call, such as close after nextDatabase, sends nothing.
    m_connected = false;
    const int32_t tag = newTag(); // the disconnect's reply is not awaited
    send(buildDisconnectRequest(uint16_t(tag), m_token, m_database));
    log("\r\n>> F" + std::to_string(tag) + ": DB \"" + m_database + "\" disconnect");
}

} // namespace arkadmin::database
