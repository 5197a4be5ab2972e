// The storage-manager definitions: the action menu, Connect and Disconnect, Remove, the status box, and the
// properties dialog with every check and what its result does to the row and the update.
#include "PluginFixture.h"

#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/QNStatus.h"
#include "serveradmin/records/ConfigRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

class QNDefinitions : public PluginTest
{
protected:
    //! Two storage managers: QN1 up (icon 1) and QN2 with only its activity log up (icon 2).
    AdminConfig twoQNs()
    {
        AdminConfig c = oneQNConfig();
        AdminQNEntry second = c.Entries[0];
        second.Name = "QN2";
        second.DNSName = "localhost";
        second.Flags = QNF_ALOG_UP;
        second.ALogPort = "1201";
        second.Ports.clear();
        c.Entries.push_back(second);
        return c;
    }

    void select(int row)
    {
        config().QNListView->clearSelection();
        config().QNListView->topLevelItem(row)->setSelected(true);
    }

    //! The update sent since the last call.
    std::optional<Bytes> update()
    {
        for (const Bytes& record : sentRecords())
            if (record[0] == MT_ADMUPDATE)
                return record;
        return std::nullopt;
    }

    static uint8_t command(const Bytes& record, int entry)
    {
        size_t position = kConfigHeaderSize;
        for (int i = 0; i < entry; ++i)
            position += kQNEntrySize + kPortEntrySize * size_t(readInt16(record, position + 4));
        return record[position + 290];
    }

    //! Opens the properties of the row, runs the action in the dialog and answers the Apply question.
    void properties(int row, std::function<void(TfrmQNAdd&)> action, bool applyAnswer = true)
    {
        select(row);
        watch.whenShown<TfrmQNAdd>(std::move(action));
        if (applyAnswer)
            m_boxes.answer(ModalResult::Ok);
        config().QNProperties();
    }
};

TEST_F(QNDefinitions, ActionMenuOffersConnectOnlyForIconsThreeAndFive)
{
    const struct
    {
        uint32_t flags;
        int16_t alogState;
        int icon;
        bool connect;
    } cases[] = {{QNF_QN_UP | QNF_ALOG_UP, 0, 0, false},
                 {QNF_QN_UP, 0, 1, false},
                 {QNF_ALOG_UP, 0, 2, false},
                 {0, 0, 3, true},
                 {QNF_QN_UP, 4, 4, false},
                 {0, 4, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        AdminConfig config0 = oneQNConfig();
        config0.Entries[0].Flags = c.flags;
        config0.Entries[0].ALogState = c.alogState;
        delete main.data();
        loaded(config0);
        EXPECT_EQ(config().rowIcon(0), c.icon);
        config().QNListView->clearSelection();
        config().preparePopup();
        EXPECT_TRUE(config().miAdd->isVisible());
        EXPECT_FALSE(config().miProperties->isVisible());
        select(0);
        config().preparePopup();
        EXPECT_TRUE(config().miProperties->isVisible());
        EXPECT_TRUE(config().miRemove->isVisible());
        EXPECT_EQ(config().miConnect->isVisible(), c.connect);
        EXPECT_EQ(config().miDisconnect->isVisible(), !c.connect);
        // Connect does nothing for a row that is connected; for the others it asks the Apply question.
        if (c.connect)
            m_boxes.answer(ModalResult::Cancel);
        config().QNConnect();
        if (!c.connect) {
            EXPECT_TRUE(sentRecords().empty());
        }
    }
}

TEST_F(QNDefinitions, ConnectDisconnectAndRemoveApply)
{
    AdminConfig c = twoQNs();
    c.Entries[0].Flags = 0; // icon 3
    loaded(c);
    select(0);
    m_boxes.answer(ModalResult::Ok);
    config().QNConnect();
    std::optional<Bytes> sent = update();
    ASSERT_TRUE(sent);
    EXPECT_EQ(command(*sent, 0), QNCM_STARTQN);
    EXPECT_EQ(command(*sent, 1), QNCM_NOTHING);
    EXPECT_EQ(config().QNParams[0].Command, "QNCM_NOTHING");

    // The Apply question answered Cancel: the word waits for the next Apply.
    select(1);
    m_boxes.answer(ModalResult::Cancel);
    config().QNDisconnect();
    EXPECT_FALSE(update());
    EXPECT_EQ(config().QNParams[1].Command, "QNCM_STOPQN");
    m_boxes.answer(ModalResult::Ok);
    config().btnApplyClick();
    sent = update();
    ASSERT_TRUE(sent);
    EXPECT_EQ(command(*sent, 1), QNCM_STOPQN);

    // Remove asks, then applies without the row; its serial port now names a missing storage manager.
    select(1);
    m_boxes.answer(ModalResult::Yes).answer(ModalResult::Ok);
    config().QNRemove();
    EXPECT_TRUE(m_boxes.records()[m_boxes.records().size() - 2].text == "Remove the Arkelon definition for QN2?");
    sent = update();
    ASSERT_TRUE(sent);
    EXPECT_EQ(readInt16(*sent, 34), 1);
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);
    EXPECT_EQ(config().QNParams.size(), 1u);
}

TEST_F(QNDefinitions, StatusBoxShowsTheLinesOfTheIcon)
{
    loaded(twoQNs());
    select(1);
    QString caption, first, second;
    watch.whenShown<TfrmQNStatus>([&](TfrmQNStatus& box) {
        caption = box.windowTitle();
        first = box.lblLine1->text();
        second = box.lblLine2->text();
        box.btnOK->click();
    });
    config().QNStatus();
    EXPECT_EQ(caption, "localhost Status");
    EXPECT_EQ(first, "Arkelon logon failed");
    EXPECT_EQ(second, "ActLog OK");
}

TEST_F(QNDefinitions, CommandWordsFromTheDialog)
{
    const struct
    {
        const char* name;
        std::function<void(TfrmQNAdd&)> edit;
        bool untickRestart;
        uint8_t expected;
    } cases[] = {
        {"first change restarts", [](TfrmQNAdd& d) { d.ebQNDNSName->setText("qn1.example"); }, false, QNCM_STARTQN},
        {"interval without restart", [](TfrmQNAdd& d) { d.seMonitor->setValue(9); }, true, QNCM_UPDATE},
        {"maximum requests without restart", [](TfrmQNAdd& d) { d.seMaxQD->setValue(4); }, true, QNCM_UPDATE},
        {"other change without restart", [](TfrmQNAdd& d) { d.cbxCatchUp->setChecked(true); }, true, QNCM_NOTHING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete main.data();
        loaded();
        properties(0, [&](TfrmQNAdd& dialog) {
            c.edit(dialog);
            emit dialog.ebQNDNSName->textEdited(dialog.ebQNDNSName->text());
            EXPECT_TRUE(dialog.ckStartQN->isChecked());
            EXPECT_EQ(dialog.ckStartQN->text(), "Re-Start this Arkelon connection immediately");
            if (c.untickRestart)
                dialog.ckStartQN->setChecked(false);
            dialog.btnOK->click();
        });
        const std::optional<Bytes> sent = update();
        ASSERT_TRUE(sent);
        EXPECT_EQ(command(*sent, 0), c.expected);
    }
}

TEST_F(QNDefinitions, DialogChecks)
{
    const struct
    {
        const char* name;
        std::function<void(TfrmQNAdd&)> edit;
        const char* box; // empty: the dialog closes with "Added"
    } cases[] = {
        {"name empty", [](TfrmQNAdd& d) { d.ebQNName->setText(" "); }, "The Arkelon name is a required field."},
        {"duplicate in another case", [](TfrmQNAdd& d) { d.ebQNName->setText("qn2"); },
         "The Arkelon named \"qn2\" already exists."},
        {"name outside its characters", [](TfrmQNAdd& d) { d.ebQNName->setText("Q*1"); },
         "Arkelon names are 1 to 6 of the characters A to Z, a to z, 0 to 9, $, -, . and _."},
        {"DNS empty", [](TfrmQNAdd& d) { d.ebQNDNSName->clear(); }, "The Arkelon DNS name is a required field."},
        {"DNS too long", [](TfrmQNAdd& d) { d.ebQNDNSName->setText(QString(65, 'h')); },
         "Arkelon DNS names cannot exceed 64 characters."},
        {"port empty", [](TfrmQNAdd& d) { d.ebQNIPPort->clear(); }, "The Arkelon IP Port is a required field."},
        {"port too long", [](TfrmQNAdd& d) { d.ebQNIPPort->setText("12345678901"); },
         "Arkelon IP Port numbers cannot exceed 10 characters."},
        {"ports equal",
         [](TfrmQNAdd& d) {
             d.cbxALogEnable->setChecked(true);
             d.ebALogPort->setText("1200");
         },
         "Arkelon IP Port numbers and ActLog port numbers must be different."},
        {"activity-log port empty",
         [](TfrmQNAdd& d) {
             d.cbxALogEnable->setChecked(true);
             d.ebALogPort->clear();
         },
         "Since you have enabled Actlog processing for this Arkelon, you must specify an IP Port.  This value can be "
         "up to 5 digits long, or the value of \"4.2\"."},
        {"SQL without database",
         [](TfrmQNAdd& d) {
             d.cbxALogEnable->setChecked(true);
             d.ebALogPort->setText("1201");
             d.cbxALogSQL->setChecked(true);
         },
         "Since you have enabled SQL for actlog processing, you must specify a DataBase name for SQL server."},
        {"SQL without account passes",
         [](TfrmQNAdd& d) {
             d.cbxALogEnable->setChecked(true);
             d.ebALogPort->setText("1201");
             d.cbxALogSQL->setChecked(true);
             d.ebSQLDatabase->setText("actlog");
             d.ebSQLHost->setText("db");
         },
         ""},
        {"account empty", [](TfrmQNAdd& d) { d.ebAccount->clear(); },
         "The Arkelon Account number is a required field."},
        {"account too long", [](TfrmQNAdd& d) { d.ebAccount->setText("ABCDEFGHIJKLM"); },
         "The Arkelon account number cannot exceed 12 characters."},
        {"confirmation typo",
         [](TfrmQNAdd& d) {
             d.ebPassword->setText("secret");
             d.ebConfirmPassword->setText("secrte");
             emit d.ebConfirmPassword->textEdited("secrte");
         },
         "The Arkelon passwords do not match.  Please re-enter."},
        {"password changed alone passes",
         [](TfrmQNAdd& d) {
             d.ebPassword->setText("secret");
             emit d.ebPassword->textEdited("secret");
         },
         ""},
        {"rename without password", [](TfrmQNAdd& d) { d.ebQNName->setText("QN9"); },
         "A renamed Arkelon definition needs its password.  Please type it."},
        {"control character", [](TfrmQNAdd& d) { d.ebAccount->setText("AD\x01MIN"); },
         "This box holds characters that are not allowed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete main.data();
        loaded(twoQNs());
        const size_t boxesBefore = m_boxes.records().size();
        QString hint = "<not closed>";
        bool stillOpen = false;
        if (*c.box)
            m_boxes.answer(ModalResult::Ok);
        properties(
            0,
            [&](TfrmQNAdd& dialog) {
                c.edit(dialog);
                dialog.AnyChange();
                dialog.btnOK->click();
                stillOpen = dialog.modalResult() == ModalResult::None;
                if (stillOpen)
                    dialog.btnCancel->click();
            },
            !*c.box);
        ASSERT_GT(m_boxes.records().size(), boxesBefore);
        if (*c.box) {
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(m_boxes.records()[boxesBefore].text, QString::fromUtf8(c.box));
            EXPECT_FALSE(update());
        } else {
            EXPECT_FALSE(stillOpen);
            EXPECT_TRUE(update());
        }
    }
}

TEST_F(QNDefinitions, ARowThatALoadReplacedTakesNoResult)
{
    loaded();
    properties(
        0,
        [this](TfrmQNAdd& dialog) {
            dialog.ebQNDNSName->setText("changed.example");
            dialog.AnyChange();
            shell.receive(s_netId, configReply(oneQNConfig())); // a full load while the dialog is open
            dialog.btnOK->click();
        },
        false);
    EXPECT_EQ(config().QNListView->topLevelItem(0)->text(ColDNSName), "127.0.0.1");
    EXPECT_FALSE(main->ChangesPending);
}

TEST_F(QNDefinitions, CloseBoxIsCancel)
{
    loaded();
    properties(
        0,
        [](TfrmQNAdd& dialog) {
            dialog.ebQNDNSName->clear();
            dialog.AnyChange();
            dialog.close();
        },
        false);
    EXPECT_EQ(config().QNListView->topLevelItem(0)->text(ColDNSName), "127.0.0.1");
    EXPECT_TRUE(sentRecords().empty());
    EXPECT_FALSE(main->ChangesPending);
}

TEST_F(QNDefinitions, LoadedValuesOutsideTheTypingRangesAreKept)
{
    AdminConfig c = oneQNConfig();
    c.Entries[0].Monitor = 2000;
    c.Entries[0].ALogState = ALOG_STATE_NONE;
    loaded(c);
    int monitor = 0;
    QString port, version;
    bool portEnabled = true, catchUpEnabled = true;
    properties(
        0,
        [&](TfrmQNAdd& dialog) {
            monitor = dialog.seMonitor->value();
            port = dialog.ebALogPort->text();
            portEnabled = dialog.ebALogPort->isEnabled();
            catchUpEnabled = dialog.cbxCatchUp->isEnabled();
            version = dialog.QNVersion->text();
            dialog.btnOK->click();
        },
        false);
    EXPECT_EQ(monitor, 2000);
    EXPECT_EQ(port, "4.2");
    EXPECT_FALSE(portEnabled);
    EXPECT_FALSE(catchUpEnabled);
    EXPECT_EQ(version, "SWVer 4");
    EXPECT_TRUE(sentRecords().empty()); // OK without a change closes with no result
}

TEST_F(QNDefinitions, TypedPasswordGoesOutAndIsKeptOnlyWithTheRow)
{
    loaded();
    properties(0, [](TfrmQNAdd& dialog) {
        EXPECT_TRUE(dialog.ebPassword->text().isEmpty());
        dialog.ebPassword->setText("n3wpass");
        emit dialog.ebPassword->textEdited("n3wpass");
        dialog.ebConfirmPassword->setText("n3wpass");
        emit dialog.ebConfirmPassword->textEdited("n3wpass");
        dialog.btnOK->click();
    });
    const std::optional<Bytes> sent = update();
    ASSERT_TRUE(sent);
    EXPECT_EQ(readText(std::span(*sent).subspan(kConfigHeaderSize), kQNPassword), "n3wpass");
    // A full load replaces the rows: the typed password goes with them.
    shell.receive(s_netId, configReply(oneQNConfig()));
    ASSERT_EQ(config().QNParams.size(), 1u);
    EXPECT_TRUE(config().QNParams[0].Password.empty());
}

} // namespace
