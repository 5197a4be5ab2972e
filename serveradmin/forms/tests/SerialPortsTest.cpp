// Serial-port definitions on the fake shell: the free ports the wizard offers, its pages and Finish checks, the new
// row in port order and in the update, the properties dialog's change rule and checks, removal, and the action
// menu shared with the storage-manager list.
#include "PluginFixture.h"

#include "serveradmin/forms/PortAdd.h"
#include "serveradmin/forms/SPWiz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

//! QN1 with COM2 (state 1) and COM6 (state 2, 300 baud); QN2 without ports; the label printer on COM5.
AdminConfig twoPortConfig()
{
    AdminConfig c = oneQNConfig();
    // After the manager's name come auto start, logging, state and baud rate. COM2 thus starts
    // automatically without logging, and COM6 the other way round.
    c.Entries[0].Ports = {{"COM2", "A-Port", "QN1", 1, 0, 1, 19200}, {"COM6", "B-Port", "QN1", 0, 1, 2, 300}};
    // A copy of QN1, so the two managers differ in name and ports only. The ports must be cleared,
    // or COM2 and COM6 would be defined twice.
    AdminQNEntry qn2 = c.Entries[0];
    qn2.Name = "QN2";
    qn2.Ports.clear();
    c.Entries.push_back(qn2);
    return c;
}

class SerialPorts : public PluginTest
{
protected:
    // The ports from top to bottom as the list shows them, so a comparison checks the order of the
    // rows as well as their presence.
    QStringList portColumn() const
    {
        QStringList ports;
        for (int row = 0; row < main->frmConfig->SPListView->topLevelItemCount(); ++row)
            ports << main->frmConfig->SPListView->topLevelItem(row)->text(SPColPort);
        return ports;
    }

    QTreeWidgetItem* portRow(const QString& port) const { return main->frmConfig->findPortRow(port); }

    void selectPort(const QString& port)
    {
        // Clears the old selection first, so that exactly one row is selected when an action asks
        // for it.
        config().SPListView->clearSelection();
        portRow(port)->setSelected(true);
    }

    // Gives the first update among the records sent, or nothing if there was none, which lets a
    // test tell "not sent" from "sent with wrong content".
    std::optional<Bytes> sentUpdate()
    {
        for (const Bytes& record : sentRecords())
            if (record[0] == MT_ADMUPDATE)
                return record;
        return std::nullopt;
    }

    //! Runs the wizard with the action inside it.
    void wizard(std::function<void(TfrmSPWiz&)> action)
    {
        // Nothing here cancels a wizard left open, so each action has to end it itself with Finish
        // or Cancel.
        watch.whenShown<TfrmSPWiz>(std::move(action));
        config().SPAdd();
    }
};

QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

TEST_F(SerialPorts, TheWizardOffersTheFreePortsAndAddsARowInPortOrder)
{
    loaded(twoPortConfig());
    TfrmConfig& w = config();
    EXPECT_EQ(portColumn(), QStringList({"COM2", "COM6"}));
    // The icon number is kept in the user data of the port column. Loaded ports show 3 in either
    // state, while a newly added one shows 6.
    EXPECT_EQ(w.findPortRow("COM2")->data(SPColPort, Qt::UserRole).toInt(), 3); // state 1
    EXPECT_EQ(w.findPortRow("COM6")->data(SPColPort, Qt::UserRole).toInt(), 3); // state 2
    wizard([](TfrmSPWiz& wiz) {
        EXPECT_EQ(wiz.windowTitle(), "Define new Serial Port");
        const QStringList offered = items(wiz.cbSPName);
        EXPECT_EQ(offered.size(), 252);
        EXPECT_EQ(offered.first(), "COM1");
        EXPECT_FALSE(offered.contains("COM2"));
        EXPECT_FALSE(offered.contains("COM5")); // the label printer's
        EXPECT_EQ(wiz.cbBaud->currentText(), "19200");
        EXPECT_EQ(items(wiz.cbBaud).size(), 10);
        EXPECT_EQ(items(wiz.cbSPQNName), QStringList({"QN1", "QN2"}));
        // The port, rate and manager are preset, but the descriptive name is still empty.
        EXPECT_FALSE(wiz.btnNext->isEnabled());
        EXPECT_FALSE(wiz.btnPrev->isEnabled());
        // COM4 belongs between the two loaded ports, so a row simply appended at the end would
        // fail the order check below.
        wiz.cbSPName->setCurrentText("COM4");
        wiz.ebQNPortName->setText("C-Port");
        EXPECT_TRUE(wiz.btnNext->isEnabled());
        wiz.btnNext->click();
        EXPECT_EQ(wiz.nbWizard->currentIndex(), 1);
        EXPECT_EQ(wiz.btnNext->text(), "Finish");
        EXPECT_TRUE(wiz.cbxAutoStart->isChecked());
        // Goes back once to show that the caption and the Previous button follow the page, and to
        // change the rate after page 1 was already visited.
        wiz.btnPrev->click();
        EXPECT_EQ(wiz.nbWizard->currentIndex(), 0);
        EXPECT_EQ(wiz.btnNext->text(), "Next  >");
        EXPECT_FALSE(wiz.btnPrev->isEnabled());
        wiz.cbBaud->setCurrentText("9600");
        wiz.btnNext->click();
        wiz.cbxLogged->setChecked(true);
        // The button reads "Finish" on page 1, so this click ends the wizard.
        wiz.btnNext->click();
    });
    EXPECT_EQ(portColumn(), QStringList({"COM2", "COM4", "COM6"}));
    QTreeWidgetItem* added = w.findPortRow("COM4");
    EXPECT_EQ(added->data(SPColPort, Qt::UserRole).toInt(), 6);
    EXPECT_EQ(added->text(SPColName), "C-Port");
    EXPECT_EQ(added->text(SPColQN), "QN1");
    EXPECT_EQ(added->text(SPColBaud), "9600");
    // Never set by the test: the box was already checked when the wizard opened.
    EXPECT_EQ(added->text(SPColAutoStart), "Yes");
    EXPECT_EQ(added->text(SPColLogging), "Yes");
    EXPECT_TRUE(w.btnApply->isEnabled());
    // A port that has been given out must leave the free list, or the next wizard would offer it
    // again.
    EXPECT_EQ(std::count(w.FreePorts.begin(), w.FreePorts.end(), "COM4"), 0);
    EXPECT_TRUE(sentRecords().empty()); // nothing until Apply

    m_boxes.answer(ModalResult::Ok);
    // Calls the handler directly. The serial-port wizard only marks the change, so the update goes
    // out here and not at Finish.
    w.btnApplyClick();
    const std::optional<Bytes> update = sentUpdate();
    ASSERT_TRUE(update);
    const std::optional<AdminConfig> sent = readConfigReply(*update);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->Entries[0].Ports.size(), 3u);
    // COM4 is second in the update too, with auto start and logging on, state 0 and the rate
    // chosen after going back.
    EXPECT_EQ(sent->Entries[0].Ports[1], (AdminPortEntry{"COM4", "C-Port", "QN1", 1, 1, 0, 9600}));
    // COM6 moved from index 1 to 2 and has to keep its own rate.
    EXPECT_EQ(sent->Entries[0].Ports[2].Baud, 300);
    EXPECT_TRUE(sent->Entries[1].Ports.empty());
}

TEST_F(SerialPorts, WithEveryPortTakenNextStaysDisabled)
{
    loaded(twoPortConfig());
    // Emptied after loading and before the wizard opens, so that its port box finds nothing to
    // offer.
    config().FreePorts.clear();
    wizard([](TfrmSPWiz& wiz) {
        EXPECT_EQ(wiz.cbSPName->count(), 0);
        // Everything else is filled in, so only the missing port can be what keeps Next disabled.
        wiz.ebQNPortName->setText("C-Port");
        wiz.cbBaud->setCurrentText("9600");
        EXPECT_FALSE(wiz.btnNext->isEnabled());
        wiz.btnCancel->click();
    });
    EXPECT_EQ(portColumn(), QStringList({"COM2", "COM6"}));
}

TEST_F(SerialPorts, EachFinishFailureShowsItsMessageOnPageZero)
{
    loaded(twoPortConfig());
    // The cases cover blanks that count as no name, 21 letters against a limit of 20, a comma, a
    // control character, and a description equal to a port already attached to the same manager.
    // That last one uses qn1 against QN1, so the check has to ignore case.
    const struct
    {
        const char* description;
        const char* qn; // "" leaves no storage manager chosen
        const char* message;
        const char* focused;
    } cases[] = {
        {"C-Port", "", "You must provide the name of the Arkelon system to\rwhich this port is attached.",
         "cbSPQNName"},
        {"   ", "QN1", "You must provide a descriptive name such as A-Port, B-Port, etc.", "ebQNPortName"},
        {"ABCDEFGHIJKLMNOPQRSTU", "QN1", "Descriptive names cannot exceed 20 characters.", "ebQNPortName"},
        {"A,19200", "QN1", "Descriptive names may hold only letters, digits and the characters $ * - . _",
         "ebQNPortName"},
        {"A\x01Port", "QN1", "Descriptive names may hold only letters, digits and the characters $ * - . _",
         "ebQNPortName"},
        {"COM6", "qn1", "The port named \"COM6\" is already in use for the Arkelon named qn1.", "ebQNPortName"},
    };
    for (const auto& c : cases) {
        m_boxes.answer(ModalResult::Ok);
        wizard([&](TfrmSPWiz& wiz) {
            // Setting the text bypasses the filter on typed keys, so the check at Finish has to
            // catch these characters by itself.
            wiz.ebQNPortName->setText(QString::fromLatin1(c.description)); // as pasted: no key filter
            if (*c.qn == 0)
                wiz.cbSPQNName->setCurrentIndex(-1);
            else {
                wiz.cbSPQNName->addItem("qn1"); // another case of a row's name
                wiz.cbSPQNName->setCurrentText(QString::fromLatin1(c.qn));
            }
            // An incomplete page may leave Next disabled, and a click on a disabled button does
            // nothing.
            wiz.btnNext->setEnabled(true);
            wiz.btnNext->click();
            // The first click went to page 1; this one is Finish, which must lead back to page 0.
            wiz.btnNext->click();
            EXPECT_EQ(wiz.nbWizard->currentIndex(), 0) << c.description;
            EXPECT_FALSE(wiz.btnPrev->isEnabled());
            EXPECT_EQ(wiz.btnNext->text(), "Next  >");
            EXPECT_EQ(wiz.modalResult(), ModalResult::None);
            const QWidget* expected = QString::fromLatin1(c.focused) == "cbSPQNName"
                                          ? static_cast<QWidget*>(wiz.cbSPQNName)
                                          : static_cast<QWidget*>(wiz.ebQNPortName);
            // A widget has the focus only while its window is active. Where the test platform
            // never activates the window, the second half lets the check pass.
            EXPECT_TRUE(expected->hasFocus() || !wiz.isActiveWindow()) << c.description;
            // The refused wizard is still open and would otherwise keep SPAdd() from returning.
            wiz.btnCancel->click();
        });
        ASSERT_FALSE(m_boxes.records().empty());
        EXPECT_EQ(m_boxes.records().back().text, QString::fromLatin1(c.message));
    }
    EXPECT_EQ(portColumn(), QStringList({"COM2", "COM6"}));
    // Refused entries are no change, so there is nothing to apply.
    EXPECT_FALSE(config().btnApply->isEnabled());
}

TEST_F(SerialPorts, RemovingAPortOffersItFirstAndSendsNothingUntilApply)
{
    loaded(twoPortConfig());
    selectPort("COM6");
    // The first removal is declined, and the list has to stay as it was.
    m_boxes.answer(ModalResult::No);
    config().SPRemove();
    EXPECT_EQ(portColumn(), QStringList({"COM2", "COM6"}));
    m_boxes.answer(ModalResult::Yes);
    config().SPRemove();
    EXPECT_EQ(m_boxes.records().back().text, "Remove the serial port definition for COM6?");
    EXPECT_EQ(portColumn(), QStringList({"COM2"}));
    EXPECT_TRUE(main->ChangesPending);
    EXPECT_TRUE(config().btnApply->isEnabled());
    EXPECT_TRUE(sentRecords().empty());
    wizard([](TfrmSPWiz& wiz) {
        // The removed port goes to the front of the offered list, ahead of COM1, so that it can be
        // defined again at once.
        EXPECT_EQ(wiz.cbSPName->itemText(0), "COM6");
        EXPECT_EQ(wiz.cbSPName->currentText(), "COM6");
        wiz.btnCancel->click();
    });
}

TEST_F(SerialPorts, PropertiesKeepAnUnofferedRateAndApplyAChangeAtOnce)
{
    loaded(twoPortConfig());
    selectPort("COM6");
    // Without a change OK sends nothing.
    watch.whenShown<TfrmPortAdd>([](TfrmPortAdd& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "COM6 Properties");
        EXPECT_EQ(dialog.cbBaud->currentText(), "300");
        EXPECT_EQ(dialog.cbSPQNName->currentText(), "QN1");
        EXPECT_EQ(dialog.ebQNPortName->text(), "B-Port");
        EXPECT_FALSE(dialog.cbxAutoStart->isChecked());
        EXPECT_TRUE(dialog.cbxLogged->isChecked());
        // OK on an untouched dialog must not count as a change, even though the row's rate is 300.
        dialog.btnOK->click();
    });
    config().SPProperties();
    EXPECT_TRUE(sentRecords().empty());

    // A refused name keeps the dialog open; Cancel then changes nothing.
    m_boxes.answer(ModalResult::Ok);
    watch.whenShown<TfrmPortAdd>([](TfrmPortAdd& dialog) {
        // The comma is refused by the same naming rule as in the wizard.
        dialog.ebQNPortName->setText("B,Port");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.ebQNPortName->setText("COM2"); // another row of QN1 is named so
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.btnCancel->click();
    });
    // Second of two answers, one for each refused OK. Both must be queued before the dialog opens,
    // since it runs inside SPProperties().
    m_boxes.answer(ModalResult::Ok);
    config().SPProperties();
    EXPECT_EQ(m_boxes.records().back().text, "The port named \"COM2\" is already in use for the Arkelon named QN1.");
    EXPECT_EQ(portRow("COM6")->text(SPColName), "B-Port");
    EXPECT_TRUE(sentRecords().empty());

    // An unrelated change keeps the rate; the row shows icon 3 and the update goes at once.
    watch.whenShown<TfrmPortAdd>([](TfrmPortAdd& dialog) {
        dialog.cbxAutoStart->setChecked(true);
        dialog.cbSPQNName->setCurrentText("QN2");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.Hint, "Added");
        if (dialog.modalResult() == ModalResult::None) // refused: end the dialog so the test can report it
            dialog.btnCancel->click();
    });
    m_boxes.answer(ModalResult::Ok); // the Apply question
    config().SPProperties();
    QTreeWidgetItem* row = portRow("COM6");
    EXPECT_EQ(row->text(SPColBaud), "300");
    EXPECT_EQ(row->text(SPColAutoStart), "Yes");
    EXPECT_EQ(row->text(SPColQN), "QN2");
    // A changed port shows the icon of the loaded ones, not the 6 of a new definition.
    EXPECT_EQ(row->data(SPColPort, Qt::UserRole).toInt(), 3);
    // Unlike after the wizard, the update is already there without a call to btnApplyClick().
    const std::optional<Bytes> update = sentUpdate();
    ASSERT_TRUE(update);
    const std::optional<AdminConfig> sent = readConfigReply(*update);
    ASSERT_TRUE(sent);
    // The port now belongs to QN2, so it is looked for in the second entry.
    ASSERT_EQ(sent->Entries[1].Ports.size(), 1u);
    // Logging stays on and the rate stays 300, as neither was edited. The state goes out as 0
    // although the port was loaded with 2.
    EXPECT_EQ(sent->Entries[1].Ports[0], (AdminPortEntry{"COM6", "B-Port", "QN2", 1, 1, 0, 300}));
}

TEST_F(SerialPorts, TheActionMenuServesTheListItWasOpenedFor)
{
    loaded(twoPortConfig());
    TfrmConfig& w = config();
    w.SPListView->clearSelection();
    // Sets which entries are visible for the present selection. With no row selected only adding
    // makes sense.
    w.prepareSPPopup();
    EXPECT_TRUE(w.miAdd->isVisible());
    EXPECT_FALSE(w.miProperties->isVisible());
    EXPECT_FALSE(w.miRemove->isVisible());
    selectPort("COM2");
    w.prepareSPPopup();
    for (QAction* shown : {w.miAdd, w.miProperties, w.miSeparator1, w.miRemove})
        EXPECT_TRUE(shown->isVisible());
    // These entries belong to the storage-manager list and have to vanish when the shared menu
    // opens for a port.
    for (QAction* hidden : {w.miConnect, w.miDisconnect, w.miStatus, w.miSeparator2})
        EXPECT_FALSE(hidden->isVisible());
    m_boxes.answer(ModalResult::Yes);
    // The remove entry serves both lists; the question about COM2 proves that it acted on the
    // serial ports.
    w.miRemove->trigger();
    EXPECT_EQ(m_boxes.records().back().text, "Remove the serial port definition for COM2?");
    EXPECT_EQ(portColumn(), QStringList({"COM6"}));
}

} // namespace
