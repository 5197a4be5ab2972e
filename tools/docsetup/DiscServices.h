// What the disc menu needs of the system, each a seam that tests replace: starting programs, the desktop's
// reader of PDF documents, the probe for a running shell, and the registry.
//
// Paths on the disc are built from the disc root, the folder of the program's own file without a trailing "/"
// (a program at the root of a disc mounted at "/" gives ""). Programs start directly with an argument list, never
// through a command line, so a disc path with blanks or quotes cannot add or split arguments.
//
// Threading: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace docsetup {

//! The registry key whose default value names the document reader's program.
inline constexpr const char* ReaderAppPathKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Acrord32.exe";

struct DiscServices
{
    //! Starts `program` detached with `arguments` in `workingDir`, not waiting; false when it could not start.
    using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& workingDir)>;

    std::string discRoot;
    platform::Registry* registry = nullptr;
    Starter start;
    //! The program that opens PDF documents on the desktop, std::nullopt when none is set up.
    std::function<std::optional<std::string>()> desktopPdfReader;

    //! The services of a real run: the machine registry, detached starts, xdg-mime.
    static DiscServices system(const std::string& discRoot);

    //! "<disc root>/<relative>".
    std::string discPath(const std::string& relative) const;
    //! The reader's program: our registry's entry when it names one, else the desktop's; nullopt: no reader.
    std::optional<std::string> readerPath() const;
    //! Starts an executable file of the disc with `arguments`, in its own folder. False when it is missing.
    bool startDiscProgram(const std::string& path, const std::vector<std::string>& arguments = {}) const;
};

//! The disc root for the program file `programPath`: its folder without a trailing "/".
std::string discRootOf(const std::string& programPath);

//! True when the shell of the installation folder runs (its single-instance socket accepts a connection).
bool shellRunning(const std::string& installationFolder);

//! The start rule: with at least one argument while the shell runs, the program ends without showing anything.
bool menuShouldShow(int argumentCount, const std::function<bool()>& shellIsRunning);

} // namespace docsetup
