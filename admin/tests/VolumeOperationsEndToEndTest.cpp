// The browser's volume and VSET operations end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager's sample site. Uncatalog Volume, Catalog VSET and Validate Volume run their lines in task windows
// and the storage manager reports what it did; the VSET filter lists the archive VSET on hold; a VSET created with
// Create VSET is in the storage manager's list afterwards; the volume search lists the volumes, and those that hold
// a file.
#include "admin/browser/Base.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/ConfirmedOperations.h"
#include "admin/storage/Openers.h"
#include "admin/storage/VSFilter.h"
#include "admin/storage/VSNew.h"
#include "admin/storage/VolWiz.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "StorageOperationsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

constexpr int s_wait = 60000;

class VolumeOperationsEndToEnd : public StorageOperationsEndToEnd
{
protected:
    static void selectRow(ui::TListView& list, const QString& caption)
    {
        list.clearSelection();
        ui::TListItem* row = list.findCaption(caption);
        ASSERT_NE(row, nullptr) << caption.toStdString();
        row->setSelected(true);
    }

    //! Yes on the confirm dialog the action opens; the task window's line and, once it shows the text, its output.
    std::pair<QString, QString> confirmed(void (TfrmBase::*action)(), const QString& expected,
                                          std::function<void(TConfirmedOperation&)> body = {})
    {
        m_main->LastTask = nullptr;
        whileShown<TConfirmedOperation>([body](TConfirmedOperation& dialog) {
            if (body)
                body(dialog);
            dialog.btnYes->click();
        });
        runAction(action);
        return task(expected);
    }

    static QStringList captions(const ui::TListView& list)
    {
        QStringList texts;
        for (int index = 0; index < list.count(); ++index)
            texts << list.item(index)->Caption();
        return texts;
    }

    void listVolumes()
    {
        m_browser->ListVolumes("", "*", true, "*");
        ASSERT_TRUE(idle());
    }
};

TEST_F(VolumeOperationsEndToEnd, ConfirmedOperationsRunInTaskWindowsAndChangeTheSite)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_NO_FATAL_FAILURE(listVolumes());

    selectRow(*m_browser->lvGeneral, "TFA002:A");
    auto [line, output] = confirmed(&TfrmBase::UncatalogVolume, "uncataloged");
    EXPECT_EQ(line, "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /NOREMOVE /REPORT");
    EXPECT_TRUE(output.contains("Volume TFA002:A uncataloged")) << output.toStdString();

    // TFA001 holds a file's extent: /NOREMOVE keeps it catalogued.
    selectRow(*m_browser->lvGeneral, "TFA001:A");
    std::tie(line, output) = confirmed(&TfrmBase::UncatalogVolume, "XCCIVVAL");
    EXPECT_TRUE(output.contains("holds 1 catalogued file extents")) << output.toStdString();

    // Catalog VSET from the volume list names the volume's VSET.
    selectRow(*m_browser->lvGeneral, "TFA002:A");
    std::tie(line, output) = confirmed(&TfrmBase::CatalogVolumeVSET, "cataloged");
    EXPECT_EQ(line, "CATALOG VSET BACKUP1 /REPORT /NOCONFIRM");
    EXPECT_TRUE(output.contains("VSET BACKUP1 cataloged: 2 volumes.")) << output.toStdString();

    selectRow(*m_browser->lvGeneral, "MIA001:A");
    std::tie(line, output) = confirmed(&TfrmBase::ValidateVolume, "errors", [](TConfirmedOperation& dialog) {
        auto& validate = static_cast<TfrmVolValid&>(dialog);
        validate.chkErrors->setChecked(true);
        validate.edtErrors->setText("5");
    });
    EXPECT_EQ(line, "VALIDATE VOLUME MIA001:A /MAX_ERRORS=5 /REPORT");
    EXPECT_TRUE(output.contains("2 file extents read, 0 errors.")) << output.toStdString();

    // Erase VSET quotes the name; ARCHIVE1 still holds a file and is refused.
    m_browser->ListVSETs("*", true);
    ASSERT_TRUE(idle());
    selectRow(*m_browser->lvVSETs, "ARCHIVE1");
    std::tie(line, output) = confirmed(&TfrmBase::EraseVSET, "XCCIVVAL");
    EXPECT_EQ(line, "ERASE VSET \"ARCHIVE1\" /NOCONFIRM /REPORT");
}

TEST_F(VolumeOperationsEndToEnd, TheVSETFilterAndVSETCreation)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);

    whileShown<TfrmVSFilter>([](TfrmVSFilter& dialog) {
        dialog.cbxDir->setCurrentText("Archive");
        dialog.cbxHold->setCurrentText("Hold");
        dialog.btnOK->click();
    });
    m_browser->FilterVSETs();
    ASSERT_TRUE(idle());
    EXPECT_EQ(m_browser->lvVSETs->Hint, "SHOW VSET * /XML /DIRECTORY=ARCHIVE /HOLD");
    EXPECT_EQ(captions(*m_browser->lvVSETs), QStringList{"ARCHIVE1"});
    EXPECT_EQ(m_browser->lvVSETs->column(0).caption, "VSET Name*");

    bool created = false;
    whenShown<TfrmVSNew>(m_pollers.get(), [this, &created](TfrmVSNew& dialog) {
        const QPointer<TfrmVSNew> alive(&dialog);
        (void)QTest::qWaitFor([&] { return !alive || !alive->Preparing; }, s_wait);
        if (!alive)
            return;
        EXPECT_FALSE(dialog.Preparing) << dialog.lblLclStatus->text().toStdString() << " " << int(dialog.ReqKind);
        EXPECT_EQ(dialog.cbxArcVSET->itemText(0), "ARCHIVE1");
        EXPECT_EQ(dialog.cbxBkVSET->itemText(0), "BACKUP1");
        QTest::keyClicks(dialog.edtVSETName, "V9"); // a change enables Create
        dialog.edtSize->setText("1,048,576");
        dialog.cbxSize->setCurrentText("KB");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        created = QTest::qWaitFor([&] { return !alive || alive->Hint == "Modified"; }, s_wait);
        if (alive)
            alive->setModalResult(ModalResult::Cancel);
    });
    m_browser->CreateVSET();
    EXPECT_TRUE(created);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(captions(*m_browser->lvVSETs).contains("V9")) << captions(*m_browser->lvVSETs).join(' ').toStdString();
}

TEST_F(VolumeOperationsEndToEnd, TheVolumeSearchListsVolumesAndTheVolumesOfAFile)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    const auto search = [this](std::function<void(TfrmVolWiz&)> body) {
        whileShown<TfrmVolWiz>([body](TfrmVolWiz& dialog) {
            body(dialog);
            dialog.btnFind->click();
        });
        m_main->btnVolSearch->setEnabled(true);
        m_main->btnVolSearch->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_browser->lvGeneral->count() > 0 && idle(); }, s_wait));
    };
    search([](TfrmVolWiz&) {});
    EXPECT_EQ(m_browser->lvGeneral->Hint, "SHOW VOLUME * /FULL /XML");
    EXPECT_TRUE(captions(*m_browser->lvGeneral).contains("OEB001:B"));

    search([](TfrmVolWiz& dialog) {
        dialog.chkFileName->click();
        dialog.chkVSET->click();
        dialog.edtFileName->setText("payroll/2026/jan.dat");
        dialog.cbxGroup->setCurrentText("USERS");
    });
    EXPECT_TRUE(QTest::qWaitFor([this] { return captions(*m_browser->lvGeneral).size() == 2 && idle(); }, s_wait));
    EXPECT_EQ(captions(*m_browser->lvGeneral), (QStringList{"MIA001:A", "TFA001:A"}));
}

//! The sample site at the release, with a second library L01 of medium OEB (and its drive), and a disk free-pool
//! device F02 whose VSET names the pool F02 and the medium MIA ("$F02MIA.F02MIA").
std::vector<std::pair<std::string, std::string>> siteAt(const std::string& release)
{
    return {{"RELEASE = \"5.6\"", "RELEASE = \"" + release + "\""},
            {"[device L00]\n", "[device F02]\nTYPE = DISK\nSTATUS = UP\nMODE =\nMEDIA = MIA:$F02MIA.F02MIA\n"
                               "SIZE = 1000000\nVSET = $F02MIA.F02MIA\n\n"
                               "[device L01]\nTYPE = LIBRARY\nSTATUS = UP\nMODE = AUTO\nMEDIA = OEB:12\nSLOTS = 12\n\n"
                               "[device L01D01]\nTYPE = DRIVE\nSTATUS = UP\nMODE =\nMEDIA = OEB:MO\n\n[device L00]\n"}};
}

//! The fixture's devices in the main form's list, as the pushed device status gives them (no status window is
//! open here).
void fixtureDevices(TfrmMain& main)
{
    main.Devices.clear();
    for (const DeviceRow& row : std::initializer_list<DeviceRow>{{"F00", "UP", "", "MIA:PRIMARY1"},
                                                                 {"F01", "UP", "", "MIB:F01.F"},
                                                                 {"F02", "UP", "", "MIA:$F02MIA.F02MIA"},
                                                                 {"L00", "UP", "AUTO", "TFA:24"},
                                                                 {"L00D01", "UP", "", "TFA:LTO"},
                                                                 {"L01", "UP", "AUTO", "OEB:12"},
                                                                 {"L01D01", "UP", "", "OEB:MO"}})
        main.Devices.addRow(row);
}

QStringList items(const QComboBox& box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

//! Opens Create or Clone VSET through the action, runs the body once the preparation has ended and closes it.
void prepared(TfrmBase& browser, void (TfrmBase::*action)(), QObject* pollers, std::function<void(TfrmVSNew&)> body)
{
    whenShown<TfrmVSNew>(pollers, [body](TfrmVSNew& dialog) {
        const QPointer<TfrmVSNew> alive(&dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->Preparing; }, s_wait));
        if (!alive)
            return;
        body(dialog);
        if (alive && alive->modalResult() == ModalResult::None)
            alive->setModalResult(ModalResult::Cancel);
    });
    (browser.*action)();
}

//! Chooses the item as the user does (the dialog reacts to activation).
void choose(QComboBox& box, const QString& text)
{
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box.setCurrentIndex(index);
    emit box.activated(index);
}

TEST_F(VolumeOperationsEndToEnd, FixedStorageAndTheCloneAgainstTheFixture)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteAt("5.6"), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    fixtureDevices(*m_main);

    // Fixed storage: the free pools and their media from the storage manager's device list.
    bool created = false;
    prepared(*m_browser, &TfrmBase::CreateVSET, m_pollers.get(), [&](TfrmVSNew& dialog) {
        EXPECT_EQ(items(*dialog.cbxLibrary), (QStringList{"L00", "L01"}));
        choose(*dialog.cbxLibrary, "L01");
        EXPECT_EQ(items(*dialog.cbxMedia), QStringList{"OEB"});
        ASSERT_TRUE(dialog.chkFixed->isVisible());
        dialog.chkFixed->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return items(*dialog.cbxLibrary) == QStringList{"F02"} && idle(); }, s_wait))
            << items(*dialog.cbxLibrary).join(' ').toStdString();
        EXPECT_EQ(dialog.lblLib->text(), "FreePool:");
        choose(*dialog.cbxLibrary, "F02");
        ASSERT_TRUE(QTest::qWaitFor([&] { return items(*dialog.cbxMedia) == QStringList{"MIA"} && idle(); }, s_wait));
        EXPECT_EQ(dialog.cbxMedia->currentText(), "MIA");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-vset-fixed-end-to-end").isEmpty());
        QTest::keyClicks(dialog.edtVSETName, "V8");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        const QPointer<TfrmVSNew> alive(&dialog);
        created = QTest::qWaitFor([&] { return !alive || alive->Hint == "Modified"; }, s_wait);
    });
    EXPECT_TRUE(created);
    ASSERT_TRUE(idle());
    EXPECT_NE(storageManagerLog().find("CREATE VSET V8 /REPORT /LIBRARY=F02 /MEDIA=MIA"), std::string::npos)
        << storageManagerLog();
    EXPECT_TRUE(captions(*m_browser->lvVSETs).contains("V8"));

    // The clone of PRIMARY1 reads it after both lists and leaves the name empty.
    selectRow(*m_browser->lvVSETs, "PRIMARY1");
    prepared(*m_browser, &TfrmBase::CloneVSET, m_pollers.get(), [&](TfrmVSNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Clone VSET PRIMARY1");
        EXPECT_TRUE(dialog.edtVSETName->text().isEmpty());
        EXPECT_EQ(dialog.edtSize->text(), "2,048,000");
        EXPECT_EQ(dialog.cbxSize->currentText(), "KB");
        EXPECT_EQ(dialog.cbxLimit->currentText(), "KB");
        EXPECT_EQ(dialog.cbxArcVSET->currentText(), "ARCHIVE1");
        EXPECT_EQ(dialog.cbxBkVSET->currentText(), "BACKUP1");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "clone-vset-end-to-end").isEmpty());
    });
    const std::string log = storageManagerLog();
    const size_t backup = log.rfind("SHOW VSET * /DIRECTORY=BACKUP /XML");
    const size_t clone = log.find("SHOW VSET PRIMARY1 /FULL /XML");
    ASSERT_NE(clone, std::string::npos) << log;
    EXPECT_LT(backup, clone);
}

// The fixture at the releases of the gates: Hold in the volume search from 5.0, the libraries by release, No Remove
// from 5.2 (hidden and not sent before it, although checked), Clear archive flag from 5.4, and no fixed storage
// before 5.6.
class VolumeGatesEndToEnd : public VolumeOperationsEndToEnd, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(VolumeGatesEndToEnd, TheReleaseGatesOfTheFixture)
{
    const std::string release = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteAt(release), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_EQ(m_main->QNVer.Release, release);
    fixtureDevices(*m_main);
    const auto atLeast = [&](const char* gate) { return GenFuncs::ReleaseAtLeast(release, gate); };

    bool searched = false;
    whileShown<TfrmVolWiz>([&](TfrmVolWiz& dialog) {
        searched = true;
        EXPECT_EQ(dialog.chkHold->isVisible(), atLeast("5.0"));
    });
    m_main->btnVolSearch->setEnabled(true);
    m_main->btnVolSearch->click();
    EXPECT_TRUE(searched);

    prepared(*m_browser, &TfrmBase::CreateVSET, m_pollers.get(), [&](TfrmVSNew& dialog) {
        EXPECT_FALSE(dialog.chkFixed->isVisible());
        const QStringList libraries =
            atLeast("5.1") ? QStringList{"L00", "L01"} : QStringList{"F01", "F02", "L00", "L01"};
        EXPECT_EQ(items(*dialog.cbxLibrary), libraries);
    });

    ASSERT_NO_FATAL_FAILURE(listVolumes());
    selectRow(*m_browser->lvGeneral, "TFA002:A");
    auto [line, output] = confirmed(&TfrmBase::UncatalogVolume, "uncataloged", [&](TConfirmedOperation& base) {
        auto& dialog = dynamic_cast<TfrmVolUncat&>(base);
        EXPECT_EQ(dialog.chkNoRemove->isVisible(), atLeast("5.2"));
        EXPECT_EQ(dialog.chkClrArch->isVisible(), atLeast("5.4"));
        dialog.chkNoRemove->setChecked(true);
    });
    EXPECT_EQ(line, atLeast("5.2") ? "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /NOREMOVE /REPORT"
                                   : "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /REPORT");
    EXPECT_TRUE(output.contains("Volume TFA002:A uncataloged")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Releases, VolumeGatesEndToEnd, ::testing::Values("4.9", "5.1", "5.3", "5.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string("Release") + info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
