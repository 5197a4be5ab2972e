/*
 * Passes a message for the person at the console to the installed sink or, when there is none,
 * writes it to standard error as one "caption: text" line; a service drops it before looking at
 * the sink.
 */
#include "server/core/MessageBox.h"

#include "server/core/ServerFlags.h"

#include <cstdio>
#include <string>

namespace hgserver {

namespace {

MessageBoxSink& messageBoxSink()
{
    static MessageBoxSink sink;
    return sink;
}

} // namespace

void showServerMessage(std::string_view caption, std::string_view text)
{
    if (ServerFlags.isSet(SF_SERVICE))
        return;
    if (const MessageBoxSink& sink = messageBoxSink()) {
        sink(caption, text);
        return;
    }
    const std::string line = std::string(caption) + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void setMessageBoxSink(MessageBoxSink sink)
{
    messageBoxSink() = std::move(sink);
}

} // namespace hgserver
