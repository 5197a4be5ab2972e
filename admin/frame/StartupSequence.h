// The main session's start-up: connecting to the console server of the shortcut's data source, then, from the
// connected event on, the chain of start-up requests (storage-manager list, sign-on, releases, time, port list,
// user information) whose replies fill the main form's session data and which ends by creating the browser and
// the status window and setting the command states. The main form hands this object the events of the main
// session and every reply whose FormId equals the main form's Tag; the chain keeps its step in TfrmMain.State
// and its request tag in TfrmMain.Tag. Every failure on the way shows its box and closes the plug-in.
//
// States (the request outstanding): 10 storage-manager list (then the login form), 15 sign-on on a storage
// manager that is down (serial ports only), 17 XML check, 3 release, 18 retention mode, 19 replication classes,
// 4 relational-manager release, 5 site id, 6 time, 13 port list, 7 user information, 12 console mode (the end),
// 14 operator messages (asked for later by the status window).
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace arkadmin {

class TfrmMain;

//! What the storage-manager list says about going on.
enum class QNListOutcome
{
    GoOn,
    Abort,
    Down,
};

class StartupSequence
{
public:
    explicit StartupSequence(TfrmMain& main) : m_main(main) {}
    virtual ~StartupSequence() = default;

    //! Reads the data source (its storage-manager name and server address) and asks the shell for the main
    //! session. The connection's outcome arrives as a session event; a connection the shell refuses at once
    //! (an id of 0 or below) is taken as a failed one.
    virtual void ConnectServer();
    //! An event of the main session (transport status: 3 connected, -5 failed, 10 ended, others).
    virtual void sessionStatus(int16_t status);
    //! A reply on the main session whose FormId equals the main form's Tag; valid only during the call.
    virtual void reply(std::span<const uint8_t> message);

    //! Moves to the state, takes a new tag and sends the state's request (none for a state without one).
    void SendStartupRequest(uint8_t state);
    //! The login form, modally; true when an account signed on (the plug-in is closing otherwise). With
    //! sendsSignon false the form only takes the account and password, and the caller signs on.
    bool DoLogin(bool sendsSignon = true);

    //! The registry value (under the preferences' key) holding the text the login form starts with when the
    //! LoginSeed preference is on; never written by the plug-in.
    static constexpr std::string_view kLoginSeedTextValue = "LoginSeedText";

protected:
    TfrmMain& m_main;

private:
    QNListOutcome ParseQNList(std::span<const uint8_t> message);
    void afterQNList(QNListOutcome outcome);
    void offerSerialPorts();
    void serialPortsOnly();
    void checkXML(std::string_view text);
    void ParseQNRelease(std::string_view text);
    bool CheckQDRelease(std::string_view text);
    void releaseGate(std::string_view text);
    void takeTimeOffset(std::string_view text);
    void takePortList(std::span<const uint8_t> message);
    void ParseUserInfo(std::string_view text);
    void endOfChain();
    void sendCommand(std::string_view command);
};

} // namespace arkadmin
