// The readers of the storage manager's help texts, as the command help viewer and the script editor take them
// apart: the topic list after "available:", the lines of a topic text, and the editor's topics, sub-topics and
// command format lines. In the texts a backslash ends a line. Plain routines: no widgets.
//
// Threading: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The heading after which a help text lists its topics, sub-topics or qualifiers.
inline constexpr std::string_view kMoreHelpHeading = "Additional information available:";

//! The help viewer's topics: the text from the twelfth character after "available:", cut at blanks with
//! backslashes skipped; each word followed by a blank (a last word without one is not a topic).
std::vector<std::string> helpTopicWords(std::string_view text);

//! A topic text cut into lines at its backslashes; the part after the last backslash is a line too.
std::vector<std::string> helpTextLines(std::string_view text);

//! Whether "HELP <topic>" stays one command: not empty, no "~" (the server cuts command texts at it) and no
//! control character.
bool sendableHelpTopic(std::string_view topic);

//! The script editor's topics: the words after the heading (backslashes removed) that begin with "A" to "Z",
//! without the commands a script cannot run (HELP, SIGNOFF, SIGNON, EXIT, ...); std::nullopt when the heading is
//! missing.
std::optional<std::vector<std::string>> scriptTopics(std::string_view text);

//! A reply that names a command (it holds "Format:"), rather than a verb with sub-topics.
bool isCommandHelp(std::string_view text);

//! The entries "<verb> <sub-topic>" of a verb's help text, in their order: sub-topics that begin with an
//! upper-case letter, except FILE under CREATE, DEVICE under RECOVER and GROUP under SET; none for INITIALIZE
//! and the "!command line" topic.
std::vector<std::string> subTopicEntries(std::string_view text);

//! The command list's line of a command's help text: the format line with the command's qualifiers; std::nullopt
//! for commands a script does not list (CONSOLE, GET, PUT, RUN, lines beginning with "!").
std::optional<std::string> formatEntry(std::string_view text);

//! The release as a part of a file name: characters other than letters, digits, ".", "-" and "_" become "_".
std::string releaseFileText(std::string_view release);

} // namespace arkadmin
