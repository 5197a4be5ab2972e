// The volume and VSET dialogs on the fake shell: the browser started and its start-up chain answered by the sample
// site, the dialogs' opener installed, and helpers that answer a dialog's requests with the site's replies (the
// site's model changes with them) or with a text of the test's own.
#pragma once

#include "admin/frame/CommandDialogs.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/Openers.h"
#include "admin/storage/StorageDialog.h"

#include "shell/testing/WhenShown.h"

#include "../../browser/tests/BrowserFixture.h"

#include <QComboBox>
#include <QTest>

namespace arkadmin::testing {

class ObjectDialogs : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        installStorageDialogs();
        start();
        answerChain();
        ASSERT_FALSE(browser->StartupChain);
        main->Devices.addRow({"L00", "UP", "AUTO", "TFA:24"});
        main->Devices.addRow({"L00D01", "UP", "", "TFA:LTO"});
        main->Devices.addRow({"F00", "UP", "", "MIA:PRIMARY1"});
        main->Devices.addRow({"L01", "DOWN", "", "TFA:12"});
    }

    void TearDown() override
    {
        watch.cancel();
        setStorageDialogOpener({});
        removeCommandDialogs();
        BrowserTest::TearDown();
    }

    //! Runs the body on the dialog once it shows; a dialog the body left open is cancelled after it, so that a
    //! failed check ends the modal loop.
    template <typename Dialog> void whileShown(std::function<void(Dialog&)> body)
    {
        watch.whenShown<Dialog>([body](Dialog& dialog) {
            const QPointer<Dialog> alive(&dialog);
            body(dialog);
            if (alive && alive->modalResult() == ui::ModalResult::None)
                alive->setModalResult(ui::ModalResult::Cancel);
        });
    }

    //! Answers the dialog's outstanding request with the text.
    void answer(const TStorageDialog& dialog, std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        shell.receive(netId, commandReply(uint16_t(dialog.Tag), text, sequence));
    }

    //! Answers each line the dialog sends with the site's reply, until it sends no more; the lines.
    std::vector<std::string> answerAll(const TStorageDialog& dialog)
    {
        std::vector<std::string> lines;
        for (int step = 0; step < 40; ++step) {
            const std::vector<std::string> sent = commands();
            if (sent.empty())
                break;
            lines.insert(lines.end(), sent.begin(), sent.end());
            answer(dialog, siteReply(sent.back()));
        }
        return lines;
    }

    //! The browser's volume list of the VSET mask, answered by the site.
    void listVolumes(std::string_view vset = "*")
    {
        browser->ListVolumes("", "*", true, vset);
        answered();
        ASSERT_EQ(cursor(), ui::Cursor::Default);
    }

    //! Selects exactly the rows of the list with these captions.
    static void selectRows(ui::TListView& list, const QStringList& captions)
    {
        list.clearSelection();
        for (const QString& caption : captions) {
            ui::TListItem* row = list.findCaption(caption);
            ASSERT_NE(row, nullptr) << caption.toStdString();
            row->setSelected(true);
        }
    }

    hgtesting::FormWatch watch;
};

//! The texts of a list's items in their order.
inline QStringList comboItems(const QComboBox& box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

//! A document of one record of the tag with the fields given.
inline std::string recordDocument(std::string_view tag, const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string text = "<QNXML><" + std::string(tag) + ">";
    for (const auto& [name, value] : fields)
        text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</" + std::string(tag) + "></QNXML>";
}

} // namespace arkadmin::testing
