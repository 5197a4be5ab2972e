// The call-home dialogs on the fake shell: what "Ok" sends and when it sends nothing, adding and removing
// recipients, and the texts the record or the mail could not carry.
#include "PluginFixture.h"

#include "serveradmin/forms/CallHome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

AdminCallHome settings(bool enabled, std::vector<std::string> recipients)
{
    return {enabled, "mail.example.net", "hgserver", std::move(recipients)};
}

class CallHomeDialogs : public PluginTest
{
protected:
    //! Loaded from a level-22 server, with these call-home settings reported.
    void loadedWith(const AdminCallHome& reported)
    {
        loaded();
        Bytes reply = callHomeUpdateRequest(reported);
        reply[1] = 22;
        shell.receive(s_netId, reply);
        shell.takeSent();
    }

    //! Runs the dialog with the action inside it; the records sent meanwhile.
    std::vector<Bytes> runDialog(std::function<void(TfrmCallHome&)> action)
    {
        watch.whenShown<TfrmCallHome>(std::move(action));
        config().btnCallHomeClick();
        return sentRecords();
    }

    //! Adds the recipient through "Add" (typed, so the box counts as changed).
    void add(TfrmCallHome& dialog, const QString& text)
    {
        watch.whenShown<TfrmCallHomeAdd>([text](TfrmCallHomeAdd& box) {
            if (!text.isNull()) {
                box.ebAddName->setFocus();
                box.ebAddName->insert(text);
            }
            box.btnOk->click();
            if (box.modalResult() == ModalResult::None) // refused: the box stays open
                box.btnCancel->click();
        });
        dialog.btnAddClick();
    }

    static QStringList recipients(const TfrmCallHome& dialog)
    {
        QStringList list;
        for (int row = 0; row < dialog.lbMailRecipients->count(); ++row)
            list << dialog.lbMailRecipients->item(row)->text();
        return list;
    }
};

TEST_F(CallHomeDialogs, OkWithAnEmptyListSendsTheSettingsDisabledAndReadsThemBack)
{
    loadedWith(settings(true, {}));
    ASSERT_TRUE(config().ServerFlags & SF_CALLHOME);
    const std::vector<Bytes> sent = runDialog([](TfrmCallHome& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Configure Call Home support");
        EXPECT_TRUE(dialog.cbxEnableMail->isChecked());
        EXPECT_EQ(dialog.ebMailHost->text(), "mail.example.net");
        dialog.btnOk->click();
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], callHomeUpdateRequest(settings(false, {})));
    EXPECT_EQ(sent[0][2], 1); // FormId 1
    EXPECT_EQ(readInt16(sent[0], 6), 0);
    EXPECT_EQ(sent[1], callHomeReadRequest());
    // Until the read reply comes, the kept copy is what was sent, and the next update carries call-home off.
    ASSERT_TRUE(config().CallHome);
    EXPECT_FALSE(config().CallHome->Enabled);
    EXPECT_FALSE(config().ServerFlags & SF_CALLHOME);
}

TEST_F(CallHomeDialogs, OkWithoutAChangeCancelAndTheCloseBoxSendNothing)
{
    loadedWith(settings(true, {"ops@example.net"}));
    EXPECT_TRUE(runDialog([](TfrmCallHome& dialog) { dialog.btnOk->click(); }).empty());
    EXPECT_TRUE(runDialog([](TfrmCallHome& dialog) {
                    dialog.ebMailUser->setText(QStringLiteral("other"));
                    dialog.cbxEnableMail->click();
                    dialog.btnCancel->click();
                }).empty());
    EXPECT_TRUE(runDialog([](TfrmCallHome& dialog) {
                    dialog.ebMailHost->setText(QStringLiteral("relay.example.net"));
                    dialog.close();
                }).empty());
    EXPECT_TRUE(m_boxes.records().empty());

    // A change and Ok sends the dialog's values.
    const std::vector<Bytes> sent = runDialog([](TfrmCallHome& dialog) {
        dialog.ebMailUser->setText(QStringLiteral("other"));
        dialog.btnOk->click();
    });
    ASSERT_FALSE(sent.empty());
    AdminCallHome expected = settings(true, {"ops@example.net"});
    expected.MailUser = "other";
    EXPECT_EQ(sent[0], callHomeUpdateRequest(expected));
}

TEST_F(CallHomeDialogs, AddingAndRemovingRecipients)
{
    loadedWith(settings(true, {"r1@x.net", "r2@x.net", "r3@x.net", "r4@x.net", "r5@x.net"}));
    const std::vector<Bytes> sent = runDialog([this](TfrmCallHome& dialog) {
        dialog.lbMailRecipients->item(1)->setSelected(true);
        dialog.lbMailRecipients->item(3)->setSelected(true);
        dialog.btnRemove->click();
        EXPECT_EQ(recipients(dialog), QStringList({"r1@x.net", "r3@x.net", "r5@x.net"}));
        add(dialog, QString());                  // untouched
        add(dialog, QStringLiteral("   "));      // blank
        add(dialog, QStringLiteral("R3@X.NET")); // already listed in another case
        EXPECT_EQ(recipients(dialog), QStringList({"r1@x.net", "r3@x.net", "r5@x.net"}));
        add(dialog, QStringLiteral(" ops@example.net "));
        EXPECT_EQ(recipients(dialog), QStringList({"r1@x.net", "r3@x.net", "r5@x.net", "ops@example.net"}));
        dialog.btnOk->click();
    });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], callHomeUpdateRequest(settings(true, {"r1@x.net", "r3@x.net", "r5@x.net", "ops@example.net"})));
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(CallHomeDialogs, WhatTheRecordOrTheMailCouldNotCarryIsRefused)
{
    std::vector<std::string> eight;
    for (int i = 1; i <= 8; ++i)
        eight.push_back("r" + std::to_string(i) + "@x.net");
    loadedWith(settings(true, eight));
    const QString host128(128, u'h');
    const std::vector<Bytes> sent = runDialog([&](TfrmCallHome& dialog) {
        // A ninth recipient: the add box does not open.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnAddClick();
        EXPECT_EQ(dialog.lbMailRecipients->count(), 8);
        dialog.lbMailRecipients->item(7)->setSelected(true);
        dialog.btnRemove->click();
        // A recipient the mail's recipient command could not carry: refused in the add box, which stays open.
        for (const char* bad : {"a b@c", "<ops@x.net>", "ops@x.net\r\nDATA"}) {
            m_boxes.answer(ModalResult::Ok);
            add(dialog, QString::fromLatin1(bad));
            EXPECT_EQ(dialog.lbMailRecipients->count(), 7) << bad;
        }
        // Hosts and users that do not fit or are no host.
        const std::pair<QLineEdit*, QString> boxes[] = {
            {dialog.ebMailHost, host128},
            {dialog.ebMailHost, QStringLiteral("mail host")},
            {dialog.ebMailHost, QString()},
            {dialog.ebMailUser, QStringLiteral("user\tname")},
        };
        for (const auto& [box, text] : boxes) {
            dialog.ebMailHost->setText(QStringLiteral("mail.example.net"));
            dialog.ebMailUser->clear();
            box->setText(text);
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOk->click();
            EXPECT_EQ(dialog.modalResult(), ModalResult::None) << text.toStdString();
            EXPECT_TRUE(box->hasFocus() || !dialog.isActiveWindow()) << text.toStdString();
        }
        dialog.btnCancel->click();
    });
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(m_boxes.records().size(), 8u);
    EXPECT_EQ(m_boxes.pendingAnswers(), 0u);
}

} // namespace
