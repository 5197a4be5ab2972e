// The status window on a fake shell: a main form signed on with the operator's rights, a browser that counts its
// device refreshes, and the status window set up as the start-up leaves it. Pushes and command replies are
// delivered as the server sends them.
#pragma once

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/Status.h"

#include "PluginFixture.h"

#include "ui/ListView.h"
#include "ui/PieChart.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::testing {

//! A browser that counts its device refreshes.
class CountingBrowser : public TPCForm, public BrowserLink
{
public:
    explicit CountingBrowser(TfrmMain* main) : TPCForm(main, ui::FormKind::Window) { frmMain = main; }
    void StartUp(TfrmMain*) override {}
    bool listLoading() const override { return false; }
    void FormResize() override {}
    void RefreshDevices() override { ++refreshes; }
    bool cancelledTag(uint16_t) const override { return false; }
    void MainFormBtnClick(QObject*) override {}
    std::optional<DatabaseNode> currentDatabase() const override { return std::nullopt; }
    int refreshes = 0;
};

class StatusWindow : public PluginTest
{
protected:
    explicit StatusWindow(Configuration configuration = Configuration::Current)
    {
        main = open(shell, configuration);
        AdminPrefs.IsOperator = true;
        main->Privs = Priv::OPERATOR | Priv::CONSOLE | Priv::SHOW | Priv::SYSTEM;
        main->QNVer.Release = "5.2";
        main->XMLReplies = true;
        browser = new CountingBrowser(main);
        main->frmBase = browser;
        status = new TfrmStatus(main->pnlClient);
        status->Setup(main);
        main->frmStatus = status;
        status->FormActivate();
        shell.takeSent();
    }
    ~StatusWindow() override
    {
        AdminPrefs = TrecPrefs{};
        TfrmMiscProps::aboutToShow = nullptr;
    }

    void push(uint8_t kind, std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        Bytes record = pushRecord(kind, text);
        record[1] = sequence;
        shell.receive(uint32_t(shell.intf->NetId), record);
    }
    void reply(std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        shell.receive(uint32_t(shell.intf->NetId), commandReply(uint16_t(status->Tag), text, sequence));
    }
    std::vector<std::string> sentTexts()
    {
        std::vector<std::string> texts;
        for (const SentMessage& message : shell.takeSent())
            texts.push_back(message.text());
        return texts;
    }
    ui::TListItem* deviceRow(const QString& id) { return status->lstDevices->findCaption(id); }
    void select(ui::TListView* list, const QString& caption)
    {
        list->clearSelection();
        list->findCaption(caption)->setSelected(true);
    }
    QStringList column(ui::TListView* list, int index)
    {
        QStringList cells;
        for (int i = 0; i < list->count(); ++i)
            cells << (index == 0 ? list->item(i)->Caption() : list->item(i)->SubItem(index - 1));
        return cells;
    }
    //! Selects the device, opens its pop-up and runs the item, answering its confirmation with OK.
    void confirmAction(const QString& device, void (TfrmStatus::*item)())
    {
        select(status->lstDevices, device);
        ASSERT_TRUE(status->prepareDevicePopup());
        m_boxes.answer(ui::ModalResult::Ok);
        (status->*item)();
    }
    //! Every properties window shown from now on leaves its caption and text here, and closes by Escape.
    void captureProperties(QString& caption, QString& text)
    {
        TfrmMiscProps::aboutToShow = [&caption, &text](TfrmMiscProps& form) {
            caption = form.windowTitle();
            text = form.mmoProps->toPlainText();
            QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
        };
    }
    //! Library Space from 1,000 KB free of 4,000 KB with the item's thresholds at 70 and 90: 3,000 used, 75% in the
    //! third pair's colour.
    void expectLibrarySpaceChart()
    {
        status->cbxChart->setCurrentIndex(2);
        status->cbxChartChange();
        EXPECT_EQ(status->lblTopValue->text(), "1,000");
        EXPECT_EQ(status->lblMidValue->text(), "3,000");
        EXPECT_EQ(status->lblTotalValue->text(), "4,000");
        EXPECT_EQ(status->lblPct->text(), "75%");
        ASSERT_EQ(status->pmChart->slices().size(), 2u);
        EXPECT_EQ(status->pmChart->slices()[1], (ui::PieSlice{75, QColor(Qt::yellow)}));
    }
    //! The users ADMIN (1, privileges SHOW and OPERATOR) and OPER (20) sorted by User #: each row keeps its own
    //! privileges.
    void expectUsersSortedWithTheirPrivileges()
    {
        status->lvStatsColumnClick(1);
        EXPECT_EQ(column(status->lvStats, 0), (QStringList{"OPER", "ADMIN"}));
        select(status->lvStats, "ADMIN");
        status->prepareStatsPopup();
        EXPECT_TRUE(status->miPrivs->isVisible());
        QString caption;
        QString text;
        captureProperties(caption, text);
        status->miPrivsClick();
        EXPECT_EQ(caption, "ADMIN Privileges");
        EXPECT_EQ(text, "SHOW, OPERATOR");
    }
    void chooseCategory(const QString& name)
    {
        status->cbxStats->setCurrentIndex(status->cbxStats->findText(name));
        status->cbxStatsChange();
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    CountingBrowser* browser = nullptr;
    TfrmStatus* status = nullptr;
};

} // namespace arkadmin::testing
