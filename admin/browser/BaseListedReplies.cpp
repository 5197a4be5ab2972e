// TfrmBase: what the storage lists' requests and readers share across the two builds: the current build asks for
// documents and reads their elements, the older build asks for plain listings and reads their records by keyword.
#include "admin/browser/Base.h"

#include "admin/frame/XMLData.h"

#include <QProgressBar>

namespace arkadmin {

std::string_view TfrmBase::listFormat() const
{
    return olderBuild() ? std::string_view() : std::string_view(" /XML");
}

std::optional<ListedRecords> TfrmBase::readListed(const QString& status, std::string_view id, std::string_view element,
                                                  std::string_view key)
{
    // The older build's storage manager answers its plain requests with plain listings; a document that comes all
    // the same is read as one.
    if (olderBuild() && XMLBuffer.text().find("<?xml") == std::string::npos) {
        setStatusText(status);
        ListedRecords records = ListedRecords::plain(XMLBuffer.text(), key);
        XMLBuffer.clear();
        return records;
    }
    std::unique_ptr<TXMLData> document = readCollected(status, id);
    if (!document)
        return std::nullopt;
    return ListedRecords::document(std::move(document), element);
}

int TfrmBase::startProgress(const ListedRecords& records)
{
    const int total = records.count();
    // The older build's browser has no progress bar.
    if (total > 0 && !olderBuild()) {
        pbStatus->setRange(0, total);
        pbStatus->setValue(0);
        pbStatus->show();
    }
    return total;
}

} // namespace arkadmin
