// TfrmBase: the list requests of the storage objects below a VSET and of the main form's searches: FSETs, files
// (of an FSET, of a search, on a volume), volumes and the volumes of a file.
#include "admin/browser/Base.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"

namespace arkadmin {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// Resets lvGeneral for rows of another kind. Callers set their filtered column caption after this
// call, because SetListColumns sets up the columns for the new kind.
void TfrmBase::clearGeneralList(int kind)
{
    clearList(lvGeneral);
    SetListColumns(kind);
    ListKind = kind;
}

void TfrmBase::showGeneralList(int kind, const QString& listTitle)
{
    clearGeneralList(kind);
    setTitle(listTitle);
    bringToFront(lvGeneral);
}

// The tree's Tag decides what the request is for. Under Category or Lists the general list is
// cleared and shown for the reply; in other contexts only the command goes out and the list in
// front stays untouched.
void TfrmBase::ListFSETs(std::string_view mask, std::string_view vset)
{
    const intptr_t context = tvQNObjects->Tag;
    const bool listed = context == TreeContext::Category || context == TreeContext::Lists;
    if (listed) {
        showGeneralList(BaseListKind::FSETs, "  File Sets");
        lvGeneral->setColumnCaption(0, filteredCaption("FSET Name", mask));
        setStatusText(" Requesting FSET information...");
    }
    // Only the list of a category view is refreshed from its hint; the tree's requests leave it alone.
    sendListCommand(ReqKind::FSETList, context == TreeContext::Category ? lvGeneral : nullptr,
                    "SHOW FSET " + std::string(mask) + " /VSET=" + std::string(vset) + " /FULL" +
                        std::string(listFormat()));
}

// A non-empty query is sent as it stands with the qualifiers appended, and fset and vset do not
// enter the command. With an empty query the command is built from fset and vset. An fset other
// than "*" asks for confirmation first, before anything on screen has changed.
void TfrmBase::ListFiles(std::string_view query, std::string_view qualifiers, std::string_view fset,
                         std::string_view vset)
{
    if (fset != "*" &&
        !GenFuncs::ConfirmBox("List all files for FSET \"" + std::string(fset) + "\" (possible lengthy delay)?",
                              ui::ModalResult::Ok))
        return;
    if (olderBuild()) {
        olderListFiles(query, qualifiers, fset, vset);
        return;
    }
    std::string suffix(qualifiers);
    // A volume among the qualifiers changes three things: "/EXT" is added to the suffix, the title
    // names the volume, and the request goes out as VolumeFiles instead of FileList.
    const bool onVolume = suffix.find("/VOLUME=") != std::string::npos;
    QString listTitle = "  Files";
    if (onVolume) {
        suffix += " /EXT";
        listTitle = "  Files on Volume " + fromStd(GenFuncs::GetKeywordValue("VOLUME", qualifiers));
    }
    showCancel();
    showGeneralList(BaseListKind::Files, listTitle);
    ListCount = 0;
    setStatusText(" Requesting file information...");
    FileListName = "*";
    std::string command;
    if (!query.empty()) {
        command = std::string(query) + suffix;
    } else {
        command = "SHOW FILE * /FULL /GROUP=* /VSET=" + std::string(vset) + " /FSET=" + std::string(fset) +
                  " /VERS=* /ORDER=ANY /XML";
        FileListVSET = vset;
    }
    sendListCommand(onVolume ? ReqKind::VolumeFiles : ReqKind::FileList, lvGeneral, command);
}

void TfrmBase::ListVolumeFiles()
{
    const ui::TListItem* row = lvGeneral->selected();
    if (!row)
        return;
    // The caption is copied now because showGeneralList empties the list, after which the row must
    // not be used.
    const QString volume = row->Caption();
    if (olderBuild()) {
        olderListVolumeFiles(volume);
        return;
    }
    showCancel();
    showGeneralList(BaseListKind::Files, "  Files in Volume " + volume);
    ListCount = 0;
    setStatusText(" Requesting file information...");
    sendListCommand(ReqKind::FileList, lvGeneral,
                    "SHOW FILE * /FULL /VOLUME=\"" + volume.toStdString() + "\" /GROUP=* /VERS=* /ORDER=ANY /XML");
}

// A non-empty query replaces the command built from mask and vset. With show false the list is
// filled again without changing its title or bringing it to the front.
void TfrmBase::ListVolumes(std::string_view query, std::string_view mask, bool show, std::string_view vset)
{
    VolumeSides.reset();
    VolumeFile.clear(); // a volume search names its file again after this call
    showCancel();
    clearGeneralList(BaseListKind::Volumes);
    if (show) {
        setTitle("  Volumes");
        bringToFront(lvGeneral);
    }
    // Only a command built from the mask is filtered by it, so a query leaves the plain column
    // caption.
    if (query.empty())
        lvGeneral->setColumnCaption(0, filteredCaption("Volume ID", mask));
    ListCount = 0;
    setStatusText(" Requesting volume information...");
    // With mask and vset both "*", the command asks for the volumes of all VSETs; the mask goes
    // through QuoteVolID, while the VSET is written as given.
    const std::string command = !query.empty() ? std::string(query)
                                               : "SHOW VOLUME " + GenFuncs::QuoteVolID(mask) +
                                                     " /FULL /VSET=" + std::string(vset) + std::string(listFormat());
    sendListCommand(ReqKind::VolumeList, lvGeneral, command);
}

// Fills the same volume columns as ListVolumes and resets the same state, but under the kind
// FileExtents. There is no command to fall back on, so the query must be complete.
void TfrmBase::ListFileVolumes(std::string_view query)
{
    VolumeSides.reset();
    VolumeFile.clear();
    showCancel();
    showGeneralList(BaseListKind::Volumes, "  Volumes");
    ListCount = 0;
    setStatusText(" Requesting volume information...");
    sendListCommand(ReqKind::FileExtents, lvGeneral, std::string(query));
}

} // namespace arkadmin
