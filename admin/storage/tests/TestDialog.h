// A dialog on the storage-dialog base for the tests: it creates a group ("CREATE GROUP <name> /REPORT", with
// /PERF_BUF from release 5.3 and a memo in quotes when typed), runs the line now (route A), in a task window (Mode
// 1, route B) or by its Schedule button (route E), and lists the groups into a drop-down list with a count
// ("SHOW GROUP * /XML", collected from its pieces).
#pragma once

#include "admin/frame/XMLData.h"
#include "admin/storage/StorageDialog.h"

#include "ui/Handlers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin::testing {

// A click builds one command line and hands it to one of three routes. Answers to sent lines come
// back through Reply, which tells them apart by the kind given to sendRequest.
class TfrmTestGroup : public TStorageDialog
{
public:
    // The request kinds go out with sendRequest and select the branch in Reply, so each needs its
    // own value and its own case there.
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kList = 2;
    // Compared with Mode in btnOKClick; with any other value the line is sent at once.
    static constexpr int kTaskMode = 1;
    static constexpr const char* kTooMuch =
        "There is too much data to be processed correctly. Please use a filter to list fewer groups.";

    // The widgets are created without a parent. They become the dialog's children, and are deleted
    // with it, once the layouts are attached at the end.
    explicit TfrmTestGroup(QWidget* owner) : TStorageDialog(owner)
    {
        setObjectName(QStringLiteral("frmTestGroup"));
        setWindowTitle(QStringLiteral("Create Group"));
        edtName = new QLineEdit;
        edtName->setObjectName(QStringLiteral("edtName"));
        edtBuffer = new QLineEdit;
        edtBuffer->setObjectName(QStringLiteral("edtBuffer"));
        edtMemo = new QLineEdit;
        edtMemo->setObjectName(QStringLiteral("edtMemo"));
        cbxGroups = new QComboBox;
        lblCount = new QLabel;
        btnOK = new QPushButton(QStringLiteral("OK"));
        btnOK->setObjectName(QStringLiteral("btnOK"));
        btnSchedule = new QPushButton(QStringLiteral("Schedule"));
        btnSchedule->setObjectName(QStringLiteral("btnSchedule"));
        btnCancel = new QPushButton(QStringLiteral("Cancel"));
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        setCancelButton(btnCancel);
        setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

        // The same filters are given to the command line in btnOKClick, because text that is set
        // or pasted need not pass through the keys. Change both places together.
        filterKeys(edtName, storage::KeyFilter::ObjectNames);
        filterKeys(edtBuffer, storage::KeyFilter::Numbers);
        addField("Group Name", edtName);
        addField("Buffer", edtBuffer);
        addField("Memo", edtMemo);
        // The release must agree with from("5.3") in btnOKClick, or the field and the line's
        // PERF_BUF part would follow different releases.
        gateControl(edtBuffer, "5.3");
        enableOnChange(btnOK, {edtName});
        setActionButtons({btnOK, btnSchedule});
        // Both buttons share one handler and pass themselves as the sender, which is how
        // btnOKClick knows a Schedule click.
        ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
        // btnSchedule is not declared in this class but comes from the base. The cast holds
        // because the constructor has just put a QPushButton there, and the typed signal needs
        // that class.
        ui::connect(static_cast<QPushButton*>(btnSchedule), &QPushButton::clicked, this,
                    [this] { btnOKClick(btnSchedule); });

        auto* fields = new QFormLayout;
        fields->addRow(QStringLiteral("Group Name:"), edtName);
        fields->addRow(QStringLiteral("Buffer:"), edtBuffer);
        fields->addRow(QStringLiteral("Memo:"), edtMemo);
        fields->addRow(QStringLiteral("Groups:"), cbxGroups);
        fields->addRow(QString(), lblCount);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnSchedule);
        buttons->addWidget(btnCancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
    }

    // The controls are public so that a test can fill and read them directly; Qt's parent owns
    // them, not these pointers.
    QLineEdit* edtName;
    QLineEdit* edtBuffer;
    QLineEdit* edtMemo;
    QComboBox* cbxGroups;
    QLabel* lblCount;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick(QObject* sender)
    {
        const std::string name = edtName->text().toStdString();
        // An empty name is refused before any line is built, so nothing is sent and the dialog
        // stays as it is.
        if (name.empty()) {
            refuse(edtName, "Please enter a group name.");
            return;
        }
        // The line is given the release so that parts can depend on it. Operand and values keep
        // the order of these calls.
        storage::CommandLine line("CREATE GROUP", release());
        line.operand("Group Name", name, storage::KeyFilter::ObjectNames)
            .from("5.3")
            .value("PERF_BUF", "Buffer", edtBuffer->text().toStdString(), storage::KeyFilter::Numbers)
            .quotedValue("MEMO", "Memo", edtMemo->text().toStdString())
            .report(true);
        const bool schedule = isScheduleClick(sender);
        const std::optional<std::string> text = lineOf(line, schedule);
        // No text means that there is no line to use, so the click ends without a request on any
        // route.
        if (!text)
            return;
        // Schedule is tested before Mode, so its button also schedules in a dialog that is in task
        // mode.
        if (schedule)
            scheduleLine("CREATE GROUP", *text);
        else if (Mode == kTaskMode)
            runInTask(*text);
        else
            sendRequest(kCreate, *text);
    }

    void listGroups() { sendRequest(kList, "SHOW GROUP * /XML"); }

    void Reply(uint8_t kind, std::span<const uint8_t> message) override
    {
        switch (kind) {
        case kCreate:
            // Only a success finishes the change; after any other outcome this dialog does nothing
            // further.
            if (readChange(message, {"Created"}) == Change::Success)
                changeDone(true);
            return;
        case kList:
            readList(message);
            return;
        default:
            return; // a kind this dialog does not expect
        }
    }

private:
    void readList(std::span<const uint8_t> message)
    {
        // Waiting, an advisory and too much data all leave the list and its count untouched. Only
        // Parse goes on to read the document.
        switch (collect(message, kTooMuch)) {
        case Pieces::Wait:
        case Pieces::Advisory:
        case Pieces::TooMuch:
            return;
        case Pieces::NotFound:
            // Nothing found is a valid answer, so groups from an earlier listing must go.
            cbxGroups->clear();
            lblCount->setText(QStringLiteral(" 0 groups"));
            return;
        case Pieces::Parse:
            break;
        }
        // The old entries are cleared only after the document has been read, so an unreadable
        // answer keeps them.
        const std::unique_ptr<TXMLData> xml = readDocument("X900");
        if (!xml)
            return;
        cbxGroups->clear();
        // The loop reads an element before it moves on, so there must be one at the start. With
        // none the list stays empty and the count shows 0.
        if (xml->OpenList("GROUPINFO") > 0 && xml->AtElement()) {
            do {
                cbxGroups->addItem(QString::fromStdString(xml->GetText("GROUP")));
            } while (xml->Next());
        }
        lblCount->setText(QStringLiteral(" %1 groups").arg(cbxGroups->count()));
    }
};

} // namespace arkadmin::testing
