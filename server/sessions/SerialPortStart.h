// Starting and stopping the serial operator-console port threads of the storage managers: one port thread per
// SerialPorts value of a definition, wired to the client sessions (its output goes to the session of a NetId
// through that session's SendResponse, its operator messages to the viewer sessions of its storage manager) and run
// as a server worker, so that the end of the server joins it. The ports start whether or not the storage manager is
// signed on: its consoles are how an operator reaches it while it is down.
//
// Threading: StartSerialPorts runs on the thread that starts the storage manager (it sets each port up there);
// StopSerialPorts may be called from any thread. A port's operator-message push runs on its port thread and takes
// ClientListLock while it sends to the viewers.
#pragma once

#include <memory>
#include <string>

namespace hgserver {

struct ServerContext;
class TQNThread;

//! Starts a port thread for every port defined for the storage manager that has none running yet (names whose
//! first character is '*' are left out).
void StartSerialPorts(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& owner);
//! Starts the port thread of one port of the storage manager (its definition is read from the registry).
void StartSerialPort(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& owner,
                     const std::string& portName);
//! Tells every running port thread to end.
void StopSerialPorts();

} // namespace hgserver
