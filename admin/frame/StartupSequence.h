// The main session's start-up: connecting to the console server of the shortcut's data source, then, from the
// connected event on, the chain of start-up requests (storage-manager list, sign-on, releases, time, user
// information) whose replies fill the main form's session data and which ends by creating the browser and the
// status window and setting the command states. The main form hands this object the events of the main session
// and every reply whose FormId equals the main form's Tag; the chain keeps its step in TfrmMain.State.
//
// FIXME: only the connection is made here yet; the chain itself (the events of the main session, sign-on, the
// start-up requests and their replies) is still to come, so a connected instance stays at state 0 with its
// menus disabled.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <span>

namespace arkadmin {

class TfrmMain;

class StartupSequence
{
public:
    explicit StartupSequence(TfrmMain& main) : m_main(main) {}
    virtual ~StartupSequence() = default;

    //! Reads the data source (its storage-manager name and server address) and asks the shell for the main
    //! session. The connection's outcome arrives as a session event.
    virtual void ConnectServer();
    //! An event of the main session (transport status: 3 connected, -5 failed, 10 ended, others).
    virtual void sessionStatus(int16_t status);
    //! A reply on the main session whose FormId equals the main form's Tag; valid only during the call.
    virtual void reply(std::span<const uint8_t> message);

protected:
    TfrmMain& m_main;
};

} // namespace arkadmin
