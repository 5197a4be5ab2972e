/*
 * Runs a file or segment listing for the browser behind a small progress dialog. FormShow sends
 * the command held in Hint, and the reply comes back in parts through ProcessMsg. The reader adds
 * rows to the browser's list and keeps the totals from part to part, while the browser shows them
 * in its status line. The last part sorts or groups the list, stores the totals in the browser and
 * closes the dialog with Ok. Cancel closes it early and marks the old tag as cancelled. Mode and
 * Hint must be set before the dialog is shown.
 */
#include "admin/legacy/FileWait.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/legacy/ContextHelp.h"

#include "ui/Screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin::legacy {

namespace {

constexpr int s_cancelHelpContext = 580;

//! The browser's general list as the reader's model.
class ListViewModel : public ListingModel
{
public:
    explicit ListViewModel(ui::TListView& list) : m_list(list) {}

    size_t rowCount() const override { return size_t(m_list.count()); }
    void addRow(int image, const std::vector<std::string>& columns) override
    {
        ui::TListItem* item = m_list.add(QString::fromStdString(columns.front()));
        item->setImageIndex(image);
        for (size_t i = 1; i < columns.size(); ++i)
            item->addSubItem(QString::fromStdString(columns[i]));
    }
    void removeLastRow() override
    {
        // Does nothing on an empty list, so the reader may ask for a removal at any time.
        if (m_list.count() > 0)
            m_list.deleteItem(m_list.item(m_list.count() - 1));
    }

private:
    ui::TListView& m_list;
};

void showCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

} // namespace

TfrmFileWait::TfrmFileWait(TfrmBase* owner) : TPCForm(owner, ui::FormKind::Window), m_browser(owner)
{
    setObjectName(QStringLiteral("frmFileWait"));
    setWindowTitle(QStringLiteral("In Progress"));
    // With these flags the title bar has no close button, which leaves the Cancel button as the
    // visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblStatus = new QLabel(QStringLiteral("Getting file information..."));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setProperty("HelpContext", s_cancelHelpContext);
    btnCancel->setWhatsThis(QStringLiteral("Stops the listing; the lines read so far stay in the list."));
    setCancelButton(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(btnCancel, 0, Qt::AlignCenter);
    resize(260, 100);
    installContextHelp(*this);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmFileWait::~TfrmFileWait() = default;

void TfrmFileWait::FormShow()
{
    // The reader is built here and not in the constructor because Mode is set in between. It also
    // starts afresh if the dialog is shown again.
    m_reader = FileListingReader(Mode);
    if (Mode != ListingMode::Files)
        lblStatus->setText(QStringLiteral("Getting segment information..."));
    if (m_browser)
        m_browser->lvGeneral->Hint = Hint;
    Tag = frmMain->NextTag();
    frmMain->SendCLRequest(true, CMD_TEXT, int32_t(Tag), Hint.toStdString());
}

void TfrmFileWait::ProcessMsg(std::span<const uint8_t> message)
{
    ParseFileList(message);
}

// Ends the dialog. A null status leaves the browser's line as it is, which is what finish({})
// relies on; an empty but non-null text would blank it.
void TfrmFileWait::finish(const QString& status)
{
    if (m_browser && !status.isNull())
        m_browser->setStatusText(status);
    showCursor(ui::Cursor::Default);
    setModalResult(ui::ModalResult::Ok);
}

void TfrmFileWait::ParseFileList(std::span<const uint8_t> message)
{
    // The second byte holds the sequence, so a shorter message cannot be read. It ends the dialog
    // instead of leaving it waiting.
    if (!m_browser || message.size() < 2) {
        finish({});
        return;
    }
    TfrmBase& browser = *m_browser;
    const uint8_t sequence = message[1];
    const bool first = sequence == SEQ_ONLY || sequence == SEQ_FIRST;
    const bool last = sequence == SEQ_ONLY || sequence == SEQ_LAST;
    const std::string text = replyText(message);
    const QString word = QString::fromStdString(m_reader.word());
    // Totals are reset on the first part only, as later parts add to them. Index segments continue
    // from the browser's last listing: with LastCount at 40, five more segments end at 45.
    if (first)
        m_reader.start(Mode == ListingMode::IndexSegments ? ListingTotals{browser.LastCount, browser.LastSizeKB}
                                                          : ListingTotals{});
    // Not found after rows were read is just the end of the data, so the status stays. A zero is
    // shown only if nothing was counted: by this reader for files, by the browser's last listing
    // for segments.
    if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos) {
        const bool nothing = Mode == ListingMode::Files ? m_reader.totals().count == 0 : browser.LastCount == 0;
        finish(nothing ? " 0" + word + "s" : QString());
        return;
    }
    const QPointer<TfrmFileWait> alive(this);
    if (GenFuncs::ShowAdvisory(text)) {
        if (alive)
            finish(QStringLiteral(" Arkelon error occurred."));
        return;
    }
    // The box may have let the dialog or the browser go away, so both are checked before the list
    // is used.
    if (!alive || !m_browser)
        return;

    ui::TListView& list = *browser.lvGeneral;
    ListViewModel model(list);
    list.beginUpdate();
    m_reader.read(text, model);
    const ListingTotals& totals = m_reader.totals();
    // Between parts the dialog stays open and shows a running count. Sorting waits for the last
    // part, when all rows are there.
    if (!last) {
        browser.setStatusText(QString::fromStdString(runningListingText(totals.count, m_reader.word())));
        showCursor(ui::Cursor::HourGlass);
    } else {
        if (Mode == ListingMode::Files) {
            browser.setStatusText(QStringLiteral(" Sorting..."));
            list.customSort([](const ui::TListItem& a, const ui::TListItem& b) {
                return QString::localeAwareCompare(a.Caption(), b.Caption());
            });
        }
        // Stored now because the final text below is built from these fields, and a later index
        // segment listing starts from them.
        browser.LastCount = totals.count;
        browser.LastSizeKB = totals.storageKB;
        browser.setStatusText(QString::fromStdString(finalListingText(totals, m_reader.word())));
        showCursor(ui::Cursor::Default);
    }
    // Updates are switched on again before the column clicks, so that the repaint between them can
    // show.
    list.endUpdate();
    if (!last)
        return;
    if (Mode != ListingMode::Files) {
        browser.setStatusText(QStringLiteral(" Grouping segments..."));
        // Two clicks on the FID column, as the list's own sort needs them, with a repaint between.
        browser.ListViewColumnClick(&list, kFIDColumn);
        list.repaint();
        browser.ListViewColumnClick(&list, kFIDColumn);
        browser.setStatusText(
            QString::fromStdString(finalListingText({browser.LastCount, browser.LastSizeKB}, m_reader.word())));
    }
    finish({});
}

void TfrmFileWait::btnCancelClick()
{
    btnCancel->hide();
    // The old tag is kept before NextTag replaces it, since the browser needs it to recognise late
    // replies. Both are cut to 16 bits, the size buildCancelRecord is given here: 0x12345 becomes
    // 0x2345.
    const uint16_t cancelled = uint16_t(Tag & 0xFFFF);
    const uint16_t tag = uint16_t(frmMain->NextTag() & 0xFFFF);
    Tag = tag;
    // The server never answers a cancel, and the abort of the listing comes back under the old tag, which the
    // browser takes as cancelled: no reply to wait for, no box.
    frmMain->stopReplyTimer();
    if (m_browser)
        m_browser->CancelledTag = cancelled;
    const Bytes record = buildCancelRecord(tag);
    // Without a connection or a send function nothing goes out, but the dialog still closes and
    // the status still notes the cancellation.
    if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetSend)
        intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
    frmMain->LogDebug("\r\n>> User cancelled file info request");
    showCursor(ui::Cursor::Default);
    if (m_browser)
        m_browser->setStatusText(m_browser->statusText() + " (operation cancelled)");
    setModalResult(ui::ModalResult::Cancel);
}

} // namespace arkadmin::legacy
