/*
 * Requests the full record of one file and shows it as label and value rows in a grid. FormShow
 * first puts up the labels with empty values, then sends the line that query builds; Reply
 * replaces the rows when the answer is complete. The request and the reply test for the older
 * build alike, so the reader chosen fits the format asked for. If no record is found in a parsed
 * reply, the bare labels stay.
 */
#include "admin/storage/FileProp.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QTableWidget>

namespace arkadmin {

namespace {

// The labels as the grid first shows them; the values come with the reply.
const std::vector<const char*> s_titles = {
    " File Name:",     " Accesses:",     " ATF:",           " Attributes:",
    " Backup:",        " Created:",      " Descriptors:",   " Directory rec #:",
    " EDC:",           " Extent count:", " File ID:",       " File system:",
    " Frame header:",  " Frame size:",   " Frame version:", " FSET:",
    " Host type:",     " Host unit:",    " Last access:",   " Last dir mod:",
    " Last file mod:", " Limit:",        " Max length:",    " Organization:",
    " Protection:",    " Rec count:",    " Rec header:",    " Replication cls:",
    " Retention:",     " Revision:",     " Size:",          " Status:",
    " VSET:",          " VTF:",
};

//! A descriptor of this many characters or more goes over two rows.

} // namespace

TfrmFileProp::TfrmFileProp(QWidget* owner) : TPropertiesDialog(owner, s_titles, 204)
{
    setObjectName(QStringLiteral("frmFileProp"));
    setWindowTitle(QStringLiteral("File Properties"));
}

// Builds the line in two steps. The name and group go through lineOf first, then the ready-made
// qualifiers are appended as text, and the result starts a second CommandLine that can still take
// a VSET. A refusal in either step returns nullopt, and FormShow then sends nothing.
std::optional<std::string> TfrmFileProp::query()
{
    storage::CommandLine head("SHOW FILE");
    head.quoted("File name", FileName).flag("FULL");
    if (!(frmMain && frmMain->OlderBuild()))
        head.xml();
    head.value("GROUP", "Group", Group, storage::KeyFilter::None, true);
    const std::optional<std::string> first = lineOf(head);
    if (!first)
        return std::nullopt;
    // The qualifiers were checked when the search was built.
    const std::string text = *first + Qualifiers;
    storage::CommandLine line(text);
    // The row's VSET is added just where the search did not already narrow the place. Qualifiers
    // holding "/DIRECTORY=ARCHIVE" leave the line as it is; qualifiers with a group alone get the
    // VSET appended.
    if (text.find("/VOLUME") == std::string::npos && text.find("/DIRECTORY") == std::string::npos &&
        text.find("/VSET") == std::string::npos)
        line.value("VSET", "VSET", VSET, storage::KeyFilter::ObjectNamesWithDot, true);
    return lineOf(line);
}

void TfrmFileProp::FormShow()
{
    TPropertiesDialog::FormShow();
    if (m_filled)
        return; // shown again: the values stand
    // Set before the request goes out, so a second show neither blanks the values nor sends the
    // query again.
    m_filled = true;
    std::vector<std::pair<std::string, std::string>> labels;
    for (const char* title : s_titles)
        labels.emplace_back(title, std::string());
    showRows(labels);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    if (const std::optional<std::string> text = query())
        sendRequest(kProperties, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmFileProp::showRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    // The row count follows the reply, which may give more or fewer rows than the labels shown at
    // the start.
    grdProps->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        grdProps->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rows[size_t(row)].first)));
        grdProps->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rows[size_t(row)].second)));
    }
}

void TfrmFileProp::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kProperties)
        return;
    // Collecting a piece or showing a box may outlive the dialog, hence the test of self after
    // each such call.
    const QPointer<TfrmFileProp> self(this);
    const Pieces pieces = collect(message, "There is too much data to be processed correctly.");
    if (!self)
        return;
    // Both outcomes close the dialog, but the text of the reply is shown here just for NotFound.
    if (pieces == Pieces::Advisory || pieces == Pieces::NotFound) {
        if (pieces == Pieces::NotFound)
            GenFuncs::ShowAdvisory(replyText(message));
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    if (pieces != Pieces::Parse)
        return;
    if (frmMain && frmMain->OlderBuild()) {
        // The older build's plain listing: its first record, without the replication and retention rows.
        const PlainRecord record(ReplyBuffer.text(), "FILE");
        ReplyBuffer.clear();
        requestEnded();
        if (!record.empty())
            showRows(filePropertyRows(record, FileName, SegmentName, false));
        return;
    }
    const std::unique_ptr<TXMLData> xml = readDocument("X222");
    if (!self || !xml)
        return;
    // The last argument, false for the plain listing, is true here from release 5.6 on.
    const PropertyRows rows = filePropertyRows(*xml, FileName, SegmentName, releaseAtLeast("5.6"));
    if (!rows.empty()) // no record: the values stay empty
        showRows(rows);
}

} // namespace arkadmin
