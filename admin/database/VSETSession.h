// What the VSET contents reports of both builds share: the dialog they run in, the database names asked of the
// console server, and the report's own session of the current database (its connect, its answer and its
// disconnect), each request under a new tag of the dialog and logged to the diagnostics window.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/QDObjs.h"
#include "admin/frame/ConsoleRecords.h"

#include <deque>
#include <span>
#include <string>

namespace arkadmin {

class TfrmMain;

namespace database {

class VSETSession : public TfrmQDObjs::Runner
{
protected:
    explicit VSETSession(TfrmQDObjs& dialog);

    TfrmMain* main() const { return m_dialog.frmMain; }
    void log(const std::string& text) const;
    //! A new tag, put into the dialog's.
    int32_t newTag();
    void send(const Bytes& record);
    void status(const std::string& text);
    //! The database-names request, the reply timer armed.
    void requestNames();
    //! The names of the reply appended to the list.
    void appendNames(std::span<const uint8_t> message);
    //! The connect request of the current database, the reply timer armed.
    void connectDB();
    //! The connect reply read and logged; true when connected (the token kept).
    bool readConnect(std::span<const uint8_t> message);
    //! Sends the disconnect of the open session, if one is open; its reply is not awaited.
    void disconnectDB();

    TfrmQDObjs& m_dialog;
    std::string m_vset;
    std::deque<std::string> m_names;
    std::string m_database;
    bool m_connected = false;
    int32_t m_token = 0;
    bool m_stop = false;
};

} // namespace database
} // namespace arkadmin
