/*
 * Shows the storage manager's system parameters in an editable grid and sets the changed ones one
 * at a time. Opening is a chain of requests: the parameter list, then the general description, and
 * only the second reply enables OK and Cancel. Replies come back through Reply, which picks the
 * reader by request kind. On OK, changed values are checked first; then sendNext and readSetAnswer
 * call each other by way of the replies until no changed row is left. m_initial, indexed by grid
 * row, holds the values taken as current and decides what counts as changed.
 */
#include "admin/storage/SysParam.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/GridInsp.h"
#include "admin/frame/Main.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/PlainReplies.h"
#include "admin/storage/SystemParameterHelp.h"
#include "admin/storage/SystemParameterTable.h"

#include "shell/shared/THGInterface.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace arkadmin {

namespace {

constexpr const char* s_tooMuch =
    "There is too much data to be processed correctly. Error occurred collecting XML data in FillGrid().";
constexpr int s_printColumnWidth = 60;
constexpr int s_printColumnPadding = 8;
// CHKP_ON can be set to TRUE only when each of these has a value. The warning text in sendNext
// repeats the names, so a change here needs the same change there.
constexpr const char* s_companions[] = {"CHKP_ACCOUNT", "CHKP_FSET", "CHKP_GROUP", "CHKP_LIMIT", "CHKP_VSET"};

} // namespace

TfrmSysParam::TfrmSysParam(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmSysParam"));
    setWindowTitle(QStringLiteral("System Configuration"));
    grdParams = new TGridInsp(this);
    grdParams->setObjectName(QStringLiteral("grdParams"));
    grdParams->SetTitle(0, QStringLiteral(" Parameter"));
    grdParams->SetTitle(1, QStringLiteral("Value"));
    grdParams->setColumnWidth(0, 118);
    grdParams->setColumnWidth(1, 118);
    grdParams->verticalHeader()->setDefaultSectionSize(18);
    grdParams->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoDesc = new QPlainTextEdit(QStringLiteral("Wait... getting parameter info"));
    mmoDesc->setObjectName(QStringLiteral("CellItemDesc"));
    mmoDesc->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPrint = new QPushButton(QStringLiteral("Print"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Print parameters and values"));
    btnPrint->setEnabled(false); // until the parameters are listed
    // OK and Cancel stay disabled through the opening list and description requests; the
    // kDescription branch of Reply enables them.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdParams, 1);
    layout->addWidget(new QLabel(QStringLiteral("Description:")));
    layout->addWidget(mmoDesc);
    layout->addLayout(buttons);
    resize(300, 480);

    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
    ui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // The table widget counts its cells from 0, while the grid's own methods count the title row
    // as row 0. A click on the first parameter arrives as 0 and is passed on as 1.
    ui::connect(grdParams, &QTableWidget::cellClicked, this, [this](int row, int) { grdParamsClick(row + 1); });
}

// The grid row of a parameter, found by exact name. Row 0 holds the titles and can't be a match,
// so 0 means not found.
int TfrmSysParam::rowOf(const QString& name) const
{
    for (int row = 1; row < grdParams->RowCount(); ++row)
        if (grdParams->Cell(0, row) == name)
            return row;
    return 0;
}

// Empty both for a parameter that isn't listed and for one listed without a value; the CHKP_ON
// check in sendNext treats the two alike.
QString TfrmSysParam::valueOf(const QString& name) const
{
    const int row = rowOf(name);
    return row ? grdParams->Cell(1, row) : QString();
}

void TfrmSysParam::FormShow()
{
    TStorageDialog::FormShow();
    m_initial.clear();
    m_valueRequired = false;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // The form of the request must match the reader that listedParameters picks by the same
    // olderBuild() test: plain text for the older build, XML otherwise.
    if (!sendRequest(kList, olderBuild() ? "SHOW SYSTEM *" : "SHOW SYSTEM * /XML"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmSysParam::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    const QPointer<TfrmSysParam> self(this);
    switch (kind) {
    case kList:
        readList(message);
        return;
    case kDescription:
        // The request is ended before the text is shown, so the next grid click or OK is accepted
        // again.
        requestEnded();
        mmoDesc->setPlainText(
            QString::fromStdString(storage::generalDescription(replyText(message), releaseAtLeast("5.0"))));
        btnOK->setEnabled(true);
        btnCancel->setEnabled(true);
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    case kHelp:
        requestEnded();
        mmoDesc->setPlainText(QString::fromStdString(storage::parameterHelp(
            grdParams->Cell(0, grdParams->CurrentRow()).trimmed().toStdString(), replyText(message))));
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    case kSet:
        readSetAnswer(message);
        return;
    default:
        return;
    }
}

// Turns one piece of the list reply into name and value pairs. std::nullopt means either that more
// pieces are to come or that the answer couldn't be used and its box was shown; the caller tells
// these apart by requestOutstanding().
std::optional<std::vector<std::pair<std::string, std::string>>>
TfrmSysParam::listedParameters(std::span<const uint8_t> message)
{
    std::vector<std::pair<std::string, std::string>> listed;
    if (olderBuild()) {
        const std::optional<std::string> text = readPlainObject(message);
        if (!text)
            return std::nullopt;
        listed = storage::readPlainParameters(*text);
        return listed;
    }
    const std::unique_ptr<TXMLData> xml = readObject(message, "X239");
    if (!xml)
        return std::nullopt;
    // OpenList leaves the reader on the first entry, hence the do loop. A document without entries
    // gives an empty list, not std::nullopt, so the dialog still goes on to the description.
    if (xml->OpenList("SYSINFO") > 0 && xml->AtElement()) {
        do {
            listed.emplace_back(xml->GetText("SYSNAME"), xml->GetText("SYSVAL"));
        } while (xml->Next());
    }
    return listed;
}

void TfrmSysParam::readList(std::span<const uint8_t> message)
{
    const QPointer<TfrmSysParam> self(this);
    const std::optional<std::vector<std::pair<std::string, std::string>>> listed = listedParameters(message);
    // While the request is outstanding more pieces will follow, so nothing is shown yet. The self
    // test comes first because a message box during reading can outlive the dialog.
    if (!self || requestOutstanding())
        return;
    if (!listed) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    struct Shown
    {
        QString name;
        QString value;
        TEditParams params;
    };
    std::vector<Shown> rows;
    // A parameter without an editor definition is left out of the grid, so it can't be changed or
    // printed here.
    for (const auto& [name, value] : *listed)
        if (std::optional<TEditParams> params = storage::systemParameterEditor(name))
            rows.push_back({QString::fromStdString(name), storage::shownParameterValue(QString::fromStdString(value)),
                            std::move(*params)});
    grdParams->SetRowCount(int(rows.size()) + 2); // the titles, the rows and one empty row
    // Entry 0 stands for the title row and is unused, so a grid row indexes the vector directly.
    // With 3 parameters the grid has 5 rows (0 titles, 1 to 3 parameters, 4 empty) and this vector
    // has 4 entries; loops over its size thus stop before the empty row.
    m_initial.assign(rows.size() + 1, QString());
    for (size_t index = 0; index < rows.size(); ++index) {
        const int row = int(index) + 1;
        grdParams->SetCell(0, row, rows[index].name);
        grdParams->SetCell(1, row, rows[index].value);
        grdParams->SetEditParams(row, std::make_unique<TEditParams>(rows[index].params));
        // The value is kept in its shown form, the same form the grid returns later, so an
        // untouched row compares equal.
        m_initial[size_t(row)] = rows[index].value;
    }
    if (!rows.empty())
        grdParams->SelectCell(1, 1);
    btnPrint->setEnabled(true);
    sendHelp(kDescription, "HELP SYSTEM_PARAM");
}

// The hourglass is set before sending and taken back at once if the request is refused, since no
// reply would then come to reset it.
void TfrmSysParam::sendHelp(uint8_t kind, const std::string& line)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    if (!sendRequest(kind, line))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Clicks are ignored while a reply is awaited, which also keeps help requests out of a running
// series of SET commands.
void TfrmSysParam::grdParamsClick(int row)
{
    if (requestOutstanding() || row < 1)
        return;
    const QString name = grdParams->Cell(0, row).trimmed();
    // The empty last row has no name; clicking it brings back the general description.
    if (name.isEmpty()) {
        sendHelp(kDescription, "HELP SYSTEM_PARAM ");
        return;
    }
    storage::CommandLine line("HELP SYSTEM_PARAM");
    line.operand("Parameter", storage::parameterHelpTopic(name.toStdString()));
    // If the line builder refuses the topic, lineOf has shown its box and nothing is sent.
    if (const std::optional<std::string> text = lineOf(line))
        sendHelp(kHelp, *text);
}

// --- printing ---------------------------------------------------------------------------------------------------

int TfrmSysParam::textWidth(const QString& text, bool bold) const
{
    // The width in pixels with the padding added: a text of 100 pixels gives 108. One of 40 gives
    // 48, which the caller's minimum raises to 60.
    QFont shown = font();
    shown.setBold(bold); // the report's column titles
    return QFontMetrics(shown).horizontalAdvance(text) + s_printColumnPadding;
}

void TfrmSysParam::btnPrintClick()
{
    if (!frmMain)
        return;
    // The report reads the rows from a list of its own, freed once the preview has closed; the dialog is not
    // touched after the preview, which is modal.
    // A column is at least 60 pixels wide and as wide as its longest text, which the report would cut.
    const QStringList titles{QStringLiteral("Parameter Name"), QStringLiteral("Value")};
    std::array<int, 2> widths{};
    for (int column = 0; column < 2; ++column)
        widths[size_t(column)] = std::max(s_printColumnWidth, textWidth(titles[column], true));
    ui::TListView list;
    // The empty row at the end of the grid stops the loop, so it isn't printed.
    for (int row = 1; row < grdParams->RowCount() && !grdParams->Cell(0, row).isEmpty(); ++row) {
        list.add(grdParams->Cell(0, row))->addSubItem(grdParams->Cell(1, row));
        for (int column = 0; column < 2; ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], textWidth(grdParams->Cell(column, row)));
    }
    for (int column = 0; column < 2; ++column)
        list.addColumn(titles[column], widths[size_t(column)]);
    const std::string source = frmMain->Intf() ? frmMain->Intf()->SystemName : std::string();
    auto* report = new TfrmQRptLV(frmMain->pnlClient); // released by previewAndRelease
    report->frmMain = frmMain;
    report->TotalCaption = QStringLiteral("Parameters");
    const QScreen* screen = QGuiApplication::primaryScreen();
    report->PixelsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
    if (!report->SetupReport(QString(), QStringLiteral("System Parameters"), 2, &list))
        return; // the coding error closed the report form
    previewAndRelease(report, QString::fromStdString("Arkelon " + source + " System Parameters"));
}

// --- sending ----------------------------------------------------------------------------------------------------

bool TfrmSysParam::changedValuesAccepted()
{
    // Only changed rows are checked, from the bottom up, and the first refusal ends the check. As
    // this runs before the first SET, a refused value means that none of the changes has been
    // sent. The cast to int matters when m_initial is empty: the loop then starts at -1 and is
    // skipped.
    for (int row = int(m_initial.size()) - 1; row >= 1; --row) {
        const QString value = grdParams->Cell(1, row);
        if (value == m_initial[size_t(row)])
            continue;
        const std::string name = grdParams->Cell(0, row).toStdString();
        if (const std::optional<storage::Refusal> refusal =
                storage::checkValue(name, value.toStdString(), storage::ValueUse::Bare)) {
            // The dialog may be gone once the box closes, so the grid is touched only after the
            // test.
            const QPointer<TfrmSysParam> self(this);
            GenFuncs::ShowErrorBox(refusal->text);
            if (self)
                grdParams->SelectCell(1, row);
            return false;
        }
    }
    return true;
}

void TfrmSysParam::btnOKClick()
{
    if (requestOutstanding() || !changedValuesAccepted())
        return;
    // Both buttons stay disabled for the whole series, which spans several replies; sendNext
    // enables them again if the dialog has to stay open.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    m_pending.assign(m_initial.size(), true);
    sendNext();
}

void TfrmSysParam::sendNext()
{
    // Sends at most one SET and returns; the reply leads back here through readSetAnswer. With
    // rows 2 and 5 changed, the first call sends row 5, the second sends row 2, and the third
    // finds nothing left and finishes.
    const QPointer<TfrmSysParam> self(this);
    for (int row = int(m_pending.size()) - 1; row >= 1; --row) {
        if (!m_pending[size_t(row)])
            continue;
        // Cleared before the row is looked at, so each row is handled once per OK, even if its
        // value is put back to pending by the answer.
        m_pending[size_t(row)] = false;
        QString value = grdParams->Cell(1, row);
        if (value == m_initial[size_t(row)])
            continue;
        const QString name = grdParams->Cell(0, row);
        // The companions are read from the grid, so a value just typed counts even if its own SET
        // hasn't been sent yet.
        if (name == QLatin1String("CHKP_ON") && value == QLatin1String("TRUE") &&
            std::any_of(std::begin(s_companions), std::end(s_companions),
                        [this](const char* companion) { return valueOf(QString::fromLatin1(companion)).isEmpty(); })) {
            GenFuncs::ShowWarningBox("The CHKP_ON parameter cannot be set to TRUE because one of the following "
                                     "parameters does not have a value: \r\n\r\nCHKP_ACCOUNT, CHKP_FSET, CHKP_GROUP, "
                                     "CHKP_LIMIT, CHKP_VSET \r\n\r\nThe CHKP_ON parameter will be set to FALSE.");
            if (!self)
                return;
            value = QStringLiteral("FALSE");
            grdParams->SetCell(1, row, value);
            // If the parameter was FALSE before, the correction leaves nothing to send for this
            // row.
            if (value == m_initial[size_t(row)])
                continue;
        }
        m_sentRow = row;
        // Kept so that readSetAnswer can undo the next assignment. Say row 4 showed 30 and was
        // emptied: after "Item not specified" the entry is 30 again, so the empty value still
        // differs and the next OK sends it. Left empty, it would pass as unchanged and the next OK
        // would skip it.
        m_sentInitial = m_initial[size_t(row)];
        m_initial[size_t(row)] = value; // accepted unless the storage manager asks for a value
        ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
        const std::string line =
            "SET SYSTEM " + name.toStdString() + " " + storage::sentParameterValue(value).toStdString();
        if (sendRequest(kSet, line))
            return;
        if (!self)
            return;
    }
    // No row is left. The dialog closes with Ok unless some parameter was answered with a request
    // for a value; then it stays open for another OK, with the flag reset for that run.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (!m_valueRequired) {
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    m_valueRequired = false;
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
}

void TfrmSysParam::readSetAnswer(std::span<const uint8_t> message)
{
    const QPointer<TfrmSysParam> self(this);
    const std::string text = replyText(message);
    // This must come before sendNext, which may start a new request; ending it afterwards would
    // clear the state of the new one.
    requestEnded();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (text.find("Item not specified") != std::string::npos) {
        m_valueRequired = true;
        // Pending again for the next OK: the storage manager still holds the value first shown.
        m_initial[size_t(m_sentRow)] = m_sentInitial;
        GenFuncs::ShowInfoBox("No value was specified for " + grdParams->Cell(0, m_sentRow).toStdString() +
                              " and there is no default value. Please provide a value.");
    } else {
        GenFuncs::ShowAdvisory(text);
    }
    // The series goes on after either kind of answer; a missing value only keeps the dialog open
    // at the end.
    if (self)
        sendNext();
}

} // namespace arkadmin
