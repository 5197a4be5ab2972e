// The server's in-memory settings, read from the registry at start-up and replaced by a configuration update.
//
// Threading: the 16-bit settings are single atomic stores and loads. Texts are replaced and copied only under
// ConfigLock, the one process-wide lock of the configuration (it also serializes registry backup and restore), so
// that no reader sees a half-replaced text.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace hgserver {

//! The process-wide configuration lock. Recursive, so that a holder may read the texts it guards.
std::recursive_mutex& ConfigLock();

//! A configuration text shared between threads.
class ConfigText
{
public:
    std::string get() const;
    void set(std::string text);

private:
    std::string m_text; // guarded by ConfigLock()
};

struct TServerSettings
{
    ConfigText ListenPort;           //!< listening port as text, trimmed and upper-cased
    ConfigText MinClientBuildNumber; //!< oldest client build accepted, 1 to 20 characters
    ConfigText PortLogDir;           //!< folder of the serial-port log files, ending in '/' when not empty
    ConfigText PortDeviceDir;        //!< folder in which serial-port names are looked up; "/dev" unless set

    std::atomic<int16_t> MaxClients{999};
    std::atomic<int16_t> ReadIntervalTimeout{0};    //!< milliseconds
    std::atomic<int16_t> ReadTimeoutConstant{1};    //!< milliseconds
    std::atomic<int16_t> ReadTimeoutMultiplier{0};  //!< milliseconds per byte
    std::atomic<int16_t> WriteTimeoutConstant{0};   //!< milliseconds
    std::atomic<int16_t> WriteTimeoutMultiplier{1}; //!< milliseconds per byte
    std::atomic<int16_t> MaxMsgDisplayLength{0};    //!< most bytes a hex dump shows; 0 or below: no limit

    // The label printer's start-up values.
    ConfigText LabelPrinterPort;
    ConfigText BarCodeFont;
    ConfigText LabelFont;
    ConfigText LogoFile;
    ConfigText LogoPosition; //!< "B", "L" or "R"
    std::atomic<int16_t> BCWidth{0};
    std::atomic<int16_t> BCWeight{0};
    std::atomic<int16_t> BCHeight{0};

    // The call-home mail's server and sender address.
    ConfigText MailHost;
    ConfigText MailUser;
};

//! The process-wide settings.
TServerSettings& ServerSettings();

} // namespace hgserver
