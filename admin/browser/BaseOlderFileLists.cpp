// TfrmBase: the older build's file lists. Its storage manager lists files in plain text, which the older build's
// In Progress dialog reads into the general list (OlderListings.h): the files of an FSET, of a file search and on a
// volume. There is no Cancel button in the browser and no progress bar; the dialog offers Cancel itself.
#include "admin/browser/Base.h"

#include "admin/browser/OlderListings.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"

#include <QPointer>

namespace arkadmin {

namespace {

// The In Progress dialog's file lines: the name, then version, group, date and size; no VSET, which the file
// dialogs then leave open.
constexpr int kOlderGroupColumn = 1;
constexpr int kOlderNoColumn = 4;

//! The command without " /XML": the older listing is read as plain text only.
std::string withoutXML(std::string command)
{
    for (size_t at = command.find(" /XML"); at != std::string::npos; at = command.find(" /XML", at)) {
        const size_t end = at + 5;
        if (end == command.size() || command[end] == ' ' || command[end] == '/')
            command.erase(at, 5);
        else
            at = end;
    }
    return command;
}

} // namespace

void TfrmBase::olderFileListing(const QString& listTitle, const std::string& command)
{
    setTitle(listTitle);
    ListCount = 0;
    frmMain->FileGroupIndex = kOlderGroupColumn;
    frmMain->FileVSETIndex = kOlderNoColumn;
    const QPointer<TfrmBase> self(this);
    if (!runOlderListing(*this, OlderListingMode::Files, withoutXML(command))) {
        standIn("older file listing");
        return;
    }
    if (!self || frmMain->Closing())
        return;
    setEditState(lvGeneral->count() > 0 ? "DDDDEE" : "DDDDDD");
}

void TfrmBase::olderListFiles(std::string_view query, std::string_view qualifiers, std::string_view fset,
                              std::string_view vset)
{
    // The plain listing has no extents to size a file by its volume: the files on a volume show their whole size.
    const bool onVolume = qualifiers.find("/VOLUME=") != std::string_view::npos;
    const QString listTitle =
        onVolume ? "  Files on Volume " + QString::fromStdString(GenFuncs::GetKeywordValue("VOLUME", qualifiers))
                 : QStringLiteral("  Files");
    FileListName = "*";
    if (!query.empty()) {
        const std::string command = std::string(query) + std::string(qualifiers);
        const std::string vset = GenFuncs::GetKeywordValue("VSET", command);
        OlderListingVSET = isOlderListingValue(vset) && vset.find('*') == std::string::npos ? vset : std::string();
        olderFileListing(listTitle, command);
        return;
    }
    const std::optional<std::string> command = olderFSETFilesCommand(vset, fset);
    if (!command) {
        GenFuncs::ShowErrorBox("The VSET or FSET name cannot be listed: it holds a blank, \"/\" or \"~\".");
        return;
    }
    FileListVSET = vset;
    OlderListingVSET = vset == "*" ? std::string() : std::string(vset);
    olderFileListing(listTitle, *command);
}

void TfrmBase::olderListVolumeFiles(const QString& volume)
{
    const std::optional<std::string> command = olderVolumeFilesCommand(volume.toStdString());
    if (!command) {
        GenFuncs::ShowErrorBox("The volume id cannot be listed: it holds a quote or \"~\".");
        return;
    }
    OlderListingVSET.clear();
    olderFileListing("  Files in Volume " + volume, *command);
}

} // namespace arkadmin
