// The data objects of the browser's tree nodes and account rows. Each is owned by its node or row and freed with
// it; they have no behaviour of their own beyond TDBInfo's connection state.
#pragma once

#include "admin/frame/DatabaseRecords.h"

#include "ui/ListView.h"

#include <cstdint>
#include <span>
#include <string>

namespace arkadmin {

class TfrmBase;
class TfrmMain;

//! An account row of lvAccts: the account's privilege mask (bit i = PrivNames[i]).
struct TAcctInfo : ui::ItemData
{
    explicit TAcctInfo(uint32_t privs) : Privs(privs) {}
    uint32_t Privs = 0;
};

//! A database node below "Databases".
struct TDBInfo : ui::ItemData
{
    enum State : int32_t
    {
        Connected = 0,
        Connecting = 1,
        NotConnected = 2, //!< also after a failed connect
    };
    // The node's pictures by state.
    static constexpr int kImageNotConnected = 0;
    static constexpr int kImageConnected = 24;
    static constexpr int kImageFailed = 10;
    // DBPrivs bits.
    static constexpr int32_t kDBA = 1;
    static constexpr int32_t kResource = 2;
    static constexpr int32_t kScan = 4;

    TDBInfo(TfrmMain* main, TfrmBase* base) : Main(main), Base(base) {}

    // The session of the browser's current database node (DatabaseConnect.cpp).
    //! Opens the session when not connected (nor connecting); an account without password gets a warning instead.
    void Connect();
    void ConnectReply(std::span<const uint8_t> message);
    //! The category nodes below the database node, once.
    void AddCategories();
    //! The account's own privileges in the database: fixed for SYSADM, asked for otherwise.
    void RequestOwnPrivileges();
    void ParseOwnPrivileges(std::span<const uint8_t> message);

    int32_t State = NotConnected;
    int32_t ConnId = 0;
    int32_t DBPrivs = 0;
    TfrmMain* Main;
    TfrmBase* Base;

private:
    SQLValueWalker m_privileges; //!< the values of the own-privileges reply across its pieces
    bool m_privilegeRowRead = false;
};

//! A table node.
struct TTblInfo : ui::ItemData
{
    std::string ID, Owner, Creator, Tablespace;
};

//! A view node.
struct TViewInfo : ui::ItemData
{
    bool SystemView = false;
    std::string Owner, Creator;
};

//! A VSET node.
struct TVSETInfo : ui::ItemData
{
    std::string Directory; //!< upper case
    std::string Media;
    std::string Sides;
};

} // namespace arkadmin
