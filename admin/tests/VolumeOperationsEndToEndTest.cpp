// The browser's volume and VSET operations end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager's sample site. Uncatalog Volume, Catalog VSET and Validate Volume run their lines in task windows
// and the storage manager reports what it did; the VSET filter lists the archive VSET on hold; a VSET created with
// Create VSET is in the storage manager's list afterwards; the volume search lists the volumes, and those that hold
// a file.
#include "admin/browser/Base.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/ConfirmedOperations.h"
#include "admin/storage/Openers.h"
#include "admin/storage/VSFilter.h"
#include "admin/storage/VSNew.h"
#include "admin/storage/VolWiz.h"

#include "ui/ListView.h"

#include "BrowserSignedOnFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

constexpr int s_wait = 60000;

class VolumeOperationsEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installStorageDialogs();
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
        removeCommandDialogs();
    }

    TfrmBase* signOn()
    {
        TfrmBase* browser = BrowserSignedOnTest::signOn("admin", "admin1");
        EXPECT_TRUE(idle());
        return browser;
    }

    static bool idle()
    {
        return QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait);
    }

    //! Runs the body once the dialog shows; a dialog left open is cancelled after it.
    template <typename Dialog> void whileShown(std::function<void(Dialog&)> body)
    {
        whenShown<Dialog>(m_pollers.get(), [body](Dialog& dialog) {
            const QPointer<Dialog> alive(&dialog);
            body(dialog);
            if (alive && alive->modalResult() == ModalResult::None)
                alive->setModalResult(ModalResult::Cancel);
        });
    }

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
        (m_browser->*action)();
        auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
        if (!task)
            return {};
        (void)QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains(expected); }, s_wait);
        return {task->Hint, task->mmoMsg->toPlainText()};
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

    TfrmBase* m_browser = nullptr;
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

} // namespace
