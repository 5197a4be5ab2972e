// The call-home mail: when a storage manager goes down abnormally, and when it comes back, the recipients of the
// CallHome settings get a notice by SMTP. The storage-manager thread's hook calls it on the thread that reports the
// loss or the return, so the port and the two time-outs bound how long that thread waits for the mail server.
//
// The SMTP client is libcurl's: the server's own URL names the mail host only, the greeting name is the URL's
// path, and the message goes as built by CallHomeMessage.
//
// Threading: send() may run on several threads at once; each call has its own client and settings copy. The
// members are set before the server starts.
#pragma once

#include "server/core/ServerContext.h"
#include "server/links/QNMonitorThread.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace hgserver {

class CallHome
{
public:
    CallHome();

    //! Mails the notice when call-home is on and has a recipient and a mail host; never lets an exception out.
    void send(const ServerContext& context, const CallHomeNotice& notice) const;

    uint16_t port = 25;
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
    std::chrono::milliseconds mailTimeout = std::chrono::seconds(30); //!< the whole mail, connect included

private:
    void mail(const std::string& mailHost, const std::string& greeting, const std::string& sender,
              const std::vector<std::string>& recipients, const std::string& message) const;
};

//! The storage-manager threads' starter with their call-home hook on callHome.
QNThreadStarter callHomeThreadStarter(std::shared_ptr<const CallHome> callHome);

} // namespace hgserver
