// What a relational-database session needs of the client session that created it and of the storage manager
// that the client is signed on to. The client session implements QDClient; tests give a fake.
//
// Threading: every member of QDClient may be called from any thread.
#pragma once

#include "server/links/odbc/QDSessionCounter.h"
#include "transport/Qvrnetmt.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hgserver {

class QDClient
{
public:
    virtual ~QDClient() = default;

    //! The client's connection; every reply goes to it.
    virtual int16_t NetId() const = 0;
    //! The account and the password of the client's sign-on.
    virtual std::string Account() const = 0;
    virtual std::string Password() const = 0;
    //! CF_CONNECTED of the client session.
    virtual bool isConnected() const = 0;
    //! Clears CF_CONNECTED: the client's connection has gone.
    virtual void markDisconnected() = 0;
    //! Sends one record on the client's connection; the result of SendNetworkMsg (0, NR_NOT_SENT, ...).
    virtual int16_t SendNetworkMsg(const void* data, int32_t length) = 0;
    //! Returns a record that was handed over with QDDBThread::QueueRequest to the transport.
    virtual void FreeRecv(TNetRecvRecord* record) = 0;
};

//! The storage manager of a session, as it was when the session was created.
struct QDStorageManager
{
    std::string Name;        //!< TQNParms.Name
    std::string DNSName;     //!< the name of the ODBC data source and the host of the relational manager
    std::string DisplayName; //!< the name with the DNS name, for log lines
    std::shared_ptr<QDSessionCounter> QDSessionCount;
};

} // namespace hgserver
