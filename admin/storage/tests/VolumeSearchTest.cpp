// The volume search on the fake shell, opened by the main form's Volume Search button and answered by the sample
// site: the queries of both modes with their qualifiers, the hand-over to the browser's volume list, the checks,
// the second opening from the first search, the rules between the controls, and the release gates.
#include "admin/frame/Main.h"
#include "admin/frame/PlainListing.h"
#include "admin/storage/VolWiz.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

QStringList rowCaptions(const ui::TListView& list)
{
    QStringList texts;
    for (int index = 0; index < list.count(); ++index)
        texts << list.item(index)->Caption();
    return texts;
}

class VolumeSearch : public ObjectDialogs
{
protected:
    //! Runs the search with the body on its dialog; the lines the browser sent, each answered by the site.
    std::vector<std::string> search(std::function<void(TfrmVolWiz&)> body)
    {
        bool shown = false;
        whileShown<TfrmVolWiz>([&](TfrmVolWiz& dialog) {
            shown = true;
            body(dialog);
        });
        main->btnVolSearch->setEnabled(true); // as the command states enable it once signed on
        main->btnVolSearch->click();
        watch.cancel();
        EXPECT_TRUE(shown);
        std::vector<std::string> lines;
        for (int step = 0; step < 20; ++step) {
            const std::vector<std::string> sent = answered();
            if (sent.empty())
                break;
            lines.insert(lines.end(), sent.begin(), sent.end());
        }
        return lines;
    }
    //! The first line a search with the body's criteria sent.
    std::string query(std::function<void(TfrmVolWiz&)> criteria)
    {
        const std::vector<std::string> lines = search([&](TfrmVolWiz& dialog) {
            criteria(dialog);
            dialog.btnFind->click();
        });
        return lines.empty() ? "" : lines.front();
    }
};

TEST_F(VolumeSearch, TheFirstSearchListsTheVolumesAndTheSecondStartsFromIt)
{
    EXPECT_EQ(search([](TfrmVolWiz& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), "Volume Search Criteria");
                  EXPECT_EQ(dialog.edtVolName->text(), "*");
                  EXPECT_EQ(dialog.edtFileName->text(), "(case sensitive)");
                  EXPECT_FALSE(dialog.cbxDir->isEnabled());
                  EXPECT_FALSE(dialog.edtFileName->isEnabled());
                  EXPECT_EQ(comboItems(*dialog.cbxGroup).back(), "*");
                  EXPECT_TRUE(dialog.chkHold->isVisible());
                  EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "volume-search").isEmpty());
                  dialog.btnFind->click();
              }),
              std::vector<std::string>{"SHOW VOLUME * /FULL /XML"});
    EXPECT_EQ(main->VolSearch.VolumeID, "*");
    EXPECT_TRUE(rowCaptions(*browser->lvGeneral).contains("OEB001:B"));
    EXPECT_EQ(browser->VolQualifiers, "");

    // With criteria: the edit gains its side, the id is quoted, the qualifiers come in their order.
    EXPECT_EQ(query([](TfrmVolWiz& dialog) {
                  dialog.edtVolName->setText("OEB001");
                  dialog.chkExpired->click();
                  dialog.chkHold->click();
                  dialog.cbxHold->setCurrentText("No Hold");
                  dialog.chkDir->click();
                  dialog.cbxDir->setCurrentText("Archive");
                  dialog.chkMemo->click();
                  dialog.edtMemo->setText("to shelf");
                  dialog.chkLocn->click();
                  EXPECT_EQ(comboItems(*dialog.cbxLocn), (QStringList{"F", "L", "L00", "L01", "S"}));
                  dialog.cbxLocn->setCurrentText("S");
              }),
              "SHOW VOLUME OEB\"001\":A /FULL /XML /EXPIRED /NOHOLD /LOCATION=S /MEMO=\"to shelf\" /DIRECTORY=ARCHIVE");
    EXPECT_EQ(browser->VolQualifiers, " /EXPIRED /NOHOLD /LOCATION=S /MEMO=\"to shelf\" /DIRECTORY=ARCHIVE");
    EXPECT_EQ(main->VolSearch.VolumeID, "OEB001:A");

    // The second opening shows it all again; Cancel changes nothing.
    const TRecVolSearch before = main->VolSearch;
    EXPECT_TRUE(search([](TfrmVolWiz& dialog) {
                    EXPECT_EQ(dialog.edtVolName->text(), "OEB001:A");
                    EXPECT_TRUE(dialog.chkExpired->isChecked());
                    EXPECT_TRUE(dialog.chkHold->isChecked());
                    EXPECT_EQ(dialog.cbxHold->currentText(), "No Hold");
                    EXPECT_TRUE(dialog.chkDir->isChecked());
                    EXPECT_EQ(dialog.cbxDir->currentText(), "Archive");
                    EXPECT_FALSE(dialog.chkVSET->isEnabled()); // the exclusion ran
                    EXPECT_EQ(dialog.cbxLocn->currentText(), "S");
                    EXPECT_EQ(dialog.edtMemo->text(), "to shelf");
                    dialog.chkExpired->click();
                    dialog.btnCancel->click();
                }).empty());
    EXPECT_EQ(main->VolSearch.Expired, before.Expired);
    EXPECT_EQ(main->VolSearch.Location, before.Location);
}

TEST_F(VolumeSearch, FileNameModeListsTheVolumesThatHoldTheFile)
{
    const std::vector<std::string> lines = search([](TfrmVolWiz& dialog) {
        dialog.chkFileName->click();
        EXPECT_TRUE(dialog.edtFileName->hasSelectedText() || !dialog.isActiveWindow());
        EXPECT_TRUE(dialog.chkVSET->isChecked());
        EXPECT_FALSE(dialog.chkExpired->isEnabled());
        EXPECT_FALSE(dialog.chkFreePool->isEnabled());
        dialog.chkVSET->click(); // any VSET
        dialog.edtFileName->setText("payroll/2026/jan.dat");
        dialog.cbxGroup->setCurrentText("USERS");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "volume-search-file").isEmpty());
        dialog.btnFind->click();
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "SHOW FILE \"payroll/2026/jan.dat\" /EXTENT /XML /GROUP=USERS /VERSION=0");
    EXPECT_EQ(rowCaptions(*browser->lvGeneral), (QStringList{"MIA001:A", "TFA001:A"}));
    EXPECT_EQ(browser->VolumeFile, "payroll/2026/jan.dat");

    EXPECT_EQ(query([](TfrmVolWiz& dialog) {
                  EXPECT_TRUE(dialog.chkFileName->isChecked());
                  dialog.edtVolName->setText("OEB001");
              }),
              "SHOW FILE \"payroll/2026/jan.dat\" /EXTENT /XML /VOLUME=\"OEB001:A\" /GROUP=USERS /VERSION=0");
}

TEST_F(VolumeSearch, TheFileNameAndVersionChecks)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* box; // empty: accepted
    };
    for (const Case& c : {Case{"(case sensitive)", "0",
                               "You must provide a file name or uncheck the File name "
                               "checkbox."},
                          Case{"", "0", "You must provide a file name or uncheck the File name checkbox."},
                          Case{"a.dat", "*", ""}, Case{"a.dat", "-32767", ""}, Case{"a.dat", "", ""},
                          Case{"a.dat", "1", "Valid version range is from 0 to -32767; please re-enter."},
                          Case{"a.dat", "-32768", "Valid version range is from 0 to -32767; please re-enter."},
                          Case{"a\"b", "0", "File name"}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.version);
        search([&](TfrmVolWiz& dialog) {
            if (!dialog.chkFileName->isChecked())
                dialog.chkFileName->click();
            dialog.edtFileName->setText(c.name);
            dialog.edtVersion->setText(c.version);
            if (*c.box)
                m_boxes.answer(ModalResult::Ok);
            dialog.btnFind->click();
            if (*c.box) {
                EXPECT_EQ(dialog.modalResult(), ModalResult::None);
                EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << m_boxes.texts().back().toStdString();
            } else {
                EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
            }
        });
    }
}

TEST_F(VolumeSearch, TheRulesBetweenTheControls)
{
    search([](TfrmVolWiz& dialog) {
        // Directory, Free pool and VSET exclude each other outside file-name mode.
        dialog.chkFreePool->click();
        EXPECT_FALSE(dialog.chkDir->isEnabled());
        EXPECT_FALSE(dialog.chkVSET->isEnabled());
        EXPECT_EQ(comboItems(*dialog.cbxFreePool),
                  (QStringList{"F", "L", "L00", "L00TF", "L00TFA", "L01"})); // L01 has no drives
        EXPECT_EQ(dialog.cbxFreePool->currentText(), "F");
        dialog.chkFreePool->click();
        EXPECT_TRUE(dialog.chkDir->isEnabled());
        // Disabled and Enabled exclude each other.
        dialog.chkDisabled->click();
        EXPECT_FALSE(dialog.chkEnabled->isEnabled());
        dialog.chkDisabled->click();
        EXPECT_TRUE(dialog.chkEnabled->isEnabled());
        // In file-name mode VSET and Directory uncheck each other; leaving it leaves neither checked.
        dialog.chkMemo->click();
        dialog.chkFileName->click();
        EXPECT_FALSE(dialog.chkMemo->isEnabled());
        EXPECT_FALSE(dialog.edtMemo->isEnabled());
        dialog.chkDir->click();
        EXPECT_FALSE(dialog.chkVSET->isChecked());
        dialog.chkVSET->click();
        EXPECT_FALSE(dialog.chkDir->isChecked());
        dialog.chkDir->click();
        dialog.chkFileName->click();
        EXPECT_FALSE(dialog.chkDir->isChecked());
        EXPECT_FALSE(dialog.chkVSET->isChecked());
        EXPECT_TRUE(dialog.chkDir->isEnabled());
        EXPECT_TRUE(dialog.chkVSET->isEnabled());
        EXPECT_TRUE(dialog.chkMemo->isEnabled());
        EXPECT_TRUE(dialog.edtMemo->isEnabled()); // the user's memo criterion is back
        dialog.edtMemo->setText("m");
        dialog.btnFind->click();
    });
    EXPECT_EQ(browser->VolQualifiers, " /MEMO=\"m\""); // nothing the user did not check
}

TEST_F(VolumeSearch, TheReleaseGates)
{
    main->QNVer.Release = "4.9";
    EXPECT_EQ(query([](TfrmVolWiz& dialog) {
                  EXPECT_FALSE(dialog.chkHold->isVisible());
                  dialog.chkLocn->click();
                  EXPECT_EQ(comboItems(*dialog.cbxLocn), (QStringList{"L", "L00", "L01", "S"}));
                  dialog.cbxLocn->setCurrentText("L00");
              }),
              "SHOW VOLUME * /FULL /XML /LOCATION=L00");
}

//! The older configuration asks for plain text, and Disabled and Enabled do not exclude each other.
class OlderVolumeSearch : public VolumeSearch
{
protected:
    OlderVolumeSearch() { m_configuration = Configuration::Older; }
};

TEST_F(OlderVolumeSearch, AsksForPlainTextWithoutTheExclusion)
{
    ASSERT_TRUE(main->OlderBuild());
    whileShown<TfrmVolWiz>([](TfrmVolWiz& dialog) {
        dialog.chkDisabled->click();
        EXPECT_TRUE(dialog.chkEnabled->isEnabled());
        dialog.chkEnabled->click();
        dialog.chkLocn->click();
        EXPECT_FALSE(comboItems(*dialog.cbxLocn).contains("F"));
        dialog.chkLocn->click();
        dialog.btnFind->click();
    });
    main->btnVolSearch->setEnabled(true);
    main->btnVolSearch->click();
    watch.cancel();
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME * /FULL /DISABLED /ENABLED"});
}

// The browser reads the plain listings the site gives for the older build's queries: the volumes, and the
// volumes that hold a file's extents (each asked for without /XML).
TEST_F(OlderVolumeSearch, ThePlainAnswersListTheVolumes)
{
    std::vector<std::string> lines = search([](TfrmVolWiz& dialog) { dialog.btnFind->click(); });
    ASSERT_EQ(lines, std::vector<std::string>{"SHOW VOLUME * /FULL"});
    const std::string listing = siteReply(lines[0]);
    ASSERT_EQ(listing.find("<?xml"), std::string::npos) << listing;
    EXPECT_TRUE(rowCaptions(*browser->lvGeneral).contains("TFA001:A"));
    EXPECT_GT(browser->lvGeneral->count(), 1);
    EXPECT_EQ(browser->lvGeneral->count(), int(readPlainListing(listing, "VOLID").size()));
    const ui::TListItem* tape = browser->lvGeneral->findCaption("TFA001:A");
    ASSERT_NE(tape, nullptr);
    const PlainItems record = readPlainListing(siteReply("SHOW VOLUME TFA\"001\":A /FULL"), "VOLID").at(0);
    EXPECT_EQ(tape->SubItem(0), QString::fromStdString(plainText(record, "VSET")));
    EXPECT_EQ(tape->SubItem(3), QString::fromStdString(plainNumberOrText(record, "GENERAL_ALLOCATED")));
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // The older browser's group list, as it would show it (its plain group listing is read by the browser).
    browser->lvGroups->clear();
    for (const char* group : {"SQLDATA", "USERS"})
        browser->lvGroups->add(QString::fromLatin1(group));
    lines = search([](TfrmVolWiz& dialog) {
        dialog.chkFileName->click();
        dialog.chkVSET->click();
        dialog.edtFileName->setText("payroll/2026/jan.dat");
        dialog.cbxGroup->setCurrentText("USERS");
        dialog.btnFind->click();
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "SHOW FILE \"payroll/2026/jan.dat\" /EXTENT /GROUP=USERS /VERSION=0");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              std::vector<std::string>{"SHOW VOLUME TFA\"001\":A /FULL"});
    EXPECT_EQ(rowCaptions(*browser->lvGeneral), (QStringList{"MIA001:A", "TFA001:A"}));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

} // namespace
