#include "admin/storage/FileProp.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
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
constexpr size_t kDescriptorSplit = 33;

} // namespace

std::string parenthesised(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {};
    const size_t close = text.find(')', open + 1);
    return std::string(
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

std::string fileSizeText(std::string_view bytes)
{
    const std::optional<int64_t> value = wholeNumber(bytes);
    if (!value)
        return "Calc Error";
    return extentSizeCell(*value).text + " KB";
}

TfrmFileProp::TfrmFileProp(QWidget* owner) : TPropertiesDialog(owner, s_titles, 204)
{
    setObjectName(QStringLiteral("frmFileProp"));
    setWindowTitle(QStringLiteral("File Properties"));
}

std::optional<std::string> TfrmFileProp::query()
{
    storage::CommandLine head("SHOW FILE");
    head.quoted("File name", FileName)
        .flag("FULL")
        .xml()
        .value("GROUP", "Group", Group, storage::KeyFilter::None, true);
    const std::optional<std::string> first = lineOf(head);
    if (!first)
        return std::nullopt;
    // The qualifiers were checked when the search was built.
    const std::string text = *first + Qualifiers;
    storage::CommandLine line(text);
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

std::vector<std::pair<std::string, std::string>> TfrmFileProp::rowsOf(const TXMLData& xml) const
{
    const bool from56 = releaseAtLeast("5.6");
    const auto number = [&xml](std::string_view name, std::string_view unit = {}) {
        return xml.GetNumberOrText(name) + std::string(unit);
    };
    const auto date = [&xml](std::string_view name) { return xml.GetDateOrText(name); };
    const auto text = [&xml](std::string_view name) { return xml.GetText(name); };
    const std::string retention = text("RETENTION");
    const std::string descriptor = parenthesised(text("DESCRIPTOR"));
    std::vector<std::pair<std::string, std::string>> rows = {
        {SegmentName ? " Segment Name:" : " File Name:", FileName},
        {" Accesses:", number("ACCESSES")},
        {" ATF:", text("ATF")},
        {" Attributes:", text("ATTRIBUTES")},
        {" Backup:", date("BACKUP")},
        {" Created:", date("DATE")},
        {" Descriptors:", descriptor},
        {" Directory rec #:", number("DIRECT_REC")},
        {" EDC:", text("EDC")},
        {" Extent count:", number("EXTENT_COUNT")},
        {" File ID:", text("FID")},
        {" File system:", text("FILE_SYSTEM")},
        {" Frame header:", number("FRAME_HDR", " bytes")},
        {" Frame size:", number("FRAME_SIZE", " bytes")},
        {" Frame version:", text("FRAME_VER")},
        {" FSET:", text("FSET")},
        {" Host type:", text("HOST_TYPE")},
        {" Host unit:", text("HOST_UNIT") + " bits"},
        {" Last access:", date("LASTACCESS")},
        {" Last dir mod:", date("MODIFIED_DIR")},
        {" Last file mod:", date("MODIFIED_FILE")},
        {" Limit:", number("LIMIT")},
        {" Max length:", number("MAX_LENGTH", " KB")},
        {" Organization:", text("ORGANIZATION")},
        {" Protection:", text("PROTECTION")},
        {" Rec count:", number("RECORD_COUNT")},
        {" Rec header:", number("RECORD_HDR", " bytes")},
    };
    if (from56) {
        rows.emplace_back(" Replication cls:", text("RPL_CLASS"));
        rows.emplace_back(" Retention:", retention.empty() || retention == "FOREVER" ? retention : retention + " days");
    }
    rows.emplace_back(" Revision:", text("REVISION"));
    rows.emplace_back(" Size:", fileSizeText(text("SIZE")));
    rows.emplace_back(" Status:", text("STATUS"));
    rows.emplace_back(" VSET:", text("VSET"));
    rows.emplace_back(" VTF:", text("VTF"));
    if (descriptor.size() >= kDescriptorSplit) {
        const auto at =
            std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.first == " Descriptors:"; });
        at->second = descriptor.substr(0, 32) + "-";
        rows.insert(at + 1, {std::string(), descriptor.substr(32)});
    }
    return rows;
}

void TfrmFileProp::showRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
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
    const QPointer<TfrmFileProp> self(this);
    const Pieces pieces = collect(message, "There is too much data to be processed correctly.");
    if (!self)
        return;
    if (pieces == Pieces::Advisory || pieces == Pieces::NotFound) {
        if (pieces == Pieces::NotFound)
            GenFuncs::ShowAdvisory(replyText(message));
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    if (pieces != Pieces::Parse)
        return;
    const std::unique_ptr<TXMLData> xml = readDocument("X222");
    if (!self || !xml)
        return;
    if (xml->OpenList("FILEINFO") <= 0 || !xml->AtElement())
        return; // no record: the values stay empty
    showRows(rowsOf(*xml));
}

} // namespace arkadmin
