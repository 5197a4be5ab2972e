// The server's message boxes. The server has no window: a message meant for the person at the console is written
// to the standard error stream, and only when the server does not run as a service (SF_SERVICE clear).
// Tests replace where the messages go.
//
// Threading: showServerMessage may be called from any thread; replace the sink only while no other thread shows one.
#pragma once

#include <functional>
#include <string_view>

namespace hgserver {

//! Shows the message unless the server runs as a service.
void showServerMessage(std::string_view caption, std::string_view text);

using MessageBoxSink = std::function<void(std::string_view caption, std::string_view text)>;
//! Replaces where messages go (an empty function restores the standard error stream). For tests.
void setMessageBoxSink(MessageBoxSink sink);

} // namespace hgserver
