// TfrmFileWait ("In Progress"), the older build's small modal dialog that runs one file or segment listing for the
// browser: it sends the listing command (in its Hint), reads the plain-text reply piece by piece into the
// browser's general list (lvGeneral) with the running count in the browser's status bar, and closes when the last
// piece has been read; Cancel ends the listing. The browser's opener (FileWaitOpener.h) prepares the list first.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"
#include "admin/legacy/ListingReaders.h"

#include <QPointer>

#include <span>

class QLabel;
class QPushButton;

namespace arkadmin {
class TfrmBase;
}

namespace arkadmin::legacy {

class TfrmFileWait : public TPCForm
{
public:
    //! `owner` is the browser whose general list the listing fills.
    explicit TfrmFileWait(TfrmBase* owner);
    ~TfrmFileWait() override;

    QLabel* lblStatus;
    QPushButton* btnCancel;

    //! Set by the creator before the form shows; the command goes in Hint.
    ListingMode Mode = ListingMode::Files;
    //! The request kind: always a listing.
    static constexpr uint8_t ReqKind = 2;

    void FormShow() override;
    void btnCancelClick();
    void ProcessMsg(std::span<const uint8_t> message) override;
    void ParseFileList(std::span<const uint8_t> message);

    const ListingTotals& totals() const { return m_reader.totals(); }

private:
    void finish(const QString& status);
    QPointer<TfrmBase> m_browser;
    FileListingReader m_reader{ListingMode::Files};
};

} // namespace arkadmin::legacy
