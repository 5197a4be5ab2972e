// The fixture of the end-to-end tests of the dialogs on connections of their own: signed on through hgserver2 to
// the simulated storage manager, with the storage dialogs' openers installed, the status window's selection
// recorded, and the site the cases act on (ownSessionSite).
#pragma once

#include "admin/browser/Base.h"
#include "admin/storage/Openers.h"

#include "StorageOperationsFixture.h"

#include <QPointer>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace arkadmin::testing {

class OwnSessionEndToEnd : public StorageOperationsEndToEnd
{
protected:
    TfrmBase* signOn()
    {
        TfrmBase* browser = StorageOperationsEndToEnd::signOn();
        if (browser)
            m_shell->intf->SelectWorkingWindow = [this](const QString& caption) { m_selected.push_back(caption); };
        return browser;
    }

    //! The storage manager's log of what its sessions received.
    QString qnsimLog() const { return QString::fromStdString(storageManagerLog()); }

    //! Waits until the dialog's modal result is set (its answer read or its report time up), then lets it close.
    template <typename Dialog> static bool waitUntilClosed(Dialog& dialog)
    {
        const QPointer<Dialog> alive(&dialog);
        const bool closed =
            QTest::qWaitFor([&] { return !alive || alive->modalResult() != ui::ModalResult::None; }, 60000);
        if (alive && alive->modalResult() == ui::ModalResult::None)
            alive->setModalResult(ui::ModalResult::Cancel);
        return closed;
    }

    void selectRow(ui::TListView& list, const QString& caption)
    {
        list.clearSelection();
        ui::TListItem* row = list.findCaption(caption);
        ASSERT_NE(row, nullptr) << caption.toStdString();
        row->setSelected(true);
    }

    //! Lists the volumes and selects the row.
    bool selectVolume(TfrmBase& base, const QString& caption)
    {
        base.ListVolumes("", "*", true, "*");
        if (!QTest::qWaitFor([&] { return base.lvGeneral->findCaption(caption) != nullptr; }, 30000)) {
            ADD_FAILURE() << caption.toStdString() << " not listed\n" << serverOutput();
            return false;
        }
        selectRow(*base.lvGeneral, caption);
        return true;
    }

    //! The storage manager holds the export of s_heldExport until its operator message is answered.
    bool exportHeld() const
    {
        return QTest::qWaitFor(
            [&] {
                return storageManagerLog().find("holding the command until operator message 0077") != std::string::npos;
            },
            30000);
    }

    std::vector<QString> m_selected;
};

//! An operator message that holds Export Volume's export of OEB006 until the operator answers it.
inline const std::string s_heldExport =
    "[opermsg 0077]\nTEXT = 0077 (E) Remove OEB006 from the library, 'C'-CONTINUE REPLY\nREPLY = YES\nHOLD = YES\n"
    "RAISE_ON = EXPORT ARCHIVE1 /DIVIDE=OEB\"006\" /NOCONFIRM /REPORT\n\n";

//! Where the fixture's site changes the sample.
struct OwnSessionSiteOptions
{
    std::string more;            //!< more sections (operator messages)
    std::string release = "5.6"; //!< the storage manager's release
    bool withLibraryL01 = true;  //!< false: the shelf S01 and the sample's L00 are the only L and S devices
};

//! The sample site with what the own-connection dialogs act on, written here: OEB006 (sides A and B) uncataloged in
//! ARCHIVE1 on the shelf S01, a VSET EXP1 of uncataloged volumes only, the library L01 with a drive of OEB media,
//! the release given, and `more` sections (operator messages).
inline std::vector<std::pair<std::string, std::string>> ownSessionSite(const OwnSessionSiteOptions& options = {})
{
    const auto volume = [](const std::string& id, const std::string& vset) {
        return "[volume " + id + "]\nVSET = " + vset +
               "\nDIRECTORY = ARCHIVE\nLOCATION = S01\nGENERAL_ALLOCATED = 512000\nGENERAL_FREE = 512000\n"
               "MODIFIED = 20-NOV-2026 10:12:00\nCREATED = 03-MAR-2024 11:01:00\nMOUNTS = 1\nSITE_ID = QVS01\n"
               "SYSTEM_ID = ARK1\nSTATE = UNCATALOGED\nSTATE_CHANGED = 20-NOV-2026 10:12:00\n\n";
    };
    const std::string added = volume("OEB006:A", "ARCHIVE1") + volume("OEB006:B", "ARCHIVE1") +
                              volume("OEB007:A", "EXP1") + volume("OEB007:B", "EXP1") +
                              "[vset EXP1]\nDIRECTORY = ARCHIVE\nMEDIA = OEB\nSURFACES = 2\nSIZE = 1024000\n"
                              "GENERAL_FREE = 1024000\nGENERAL_ALLOCATED = 0\nFREE = 1024000\nARCVSET = none\n\n" +
                              options.more + "[volume OEB001:A]\n";
    const std::string library = options.withLibraryL01
                                    ? "[device L01]\nTYPE = LIBRARY\nSTATUS = UP\nMODE = AUTO\nMEDIA = OEB:12\n\n"
                                      "[device L01D01]\nTYPE = DRIVE\nSTATUS = UP\nMODE =\nMEDIA = OEB:MO\n\n"
                                    : "";
    const std::string devices = library + "[device S01]\nTYPE = SHELF\nSTATUS = UP\nMODE =\nMEDIA = OEB:0\n\n"
                                          "[device L00]\n";
    return {{"[volume OEB001:A]\n", added},
            {"[device L00]\n", devices},
            {"RELEASE = \"5.6\"", "RELEASE = \"" + options.release + "\""}};
}

} // namespace arkadmin::testing
