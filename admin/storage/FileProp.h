// TfrmFileProp, "File Properties": every property of one file version, read from its SHOW FILE reply. The opener
// gives the file's name, group and VSET from the browser's row, the qualifiers of the last file search and
// whether the list names segments; the query is the file search's, so that it finds the version the list shows.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/PropertiesDialog.h"

#include <string>
#include <utility>
#include <vector>

namespace arkadmin {

class TXMLData;

class TfrmFileProp : public TPropertiesDialog
{
public:
    static constexpr uint8_t kProperties = 1;

    explicit TfrmFileProp(QWidget* owner);

    // Set by the opener.
    std::string FileName;
    std::string Group;
    std::string VSET;
    std::string Qualifiers;   //!< the browser's FileQualifiers
    bool SegmentName = false; //!< the list's first column is not "File Name"

    //! The query sent at FormShow; std::nullopt after the refusal of a value.
    std::optional<std::string> query();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The labels and values of the grid for the file's record (the descriptor split over two rows when long).

private:
    void showRows(const std::vector<std::pair<std::string, std::string>>& rows);
    bool m_filled = false;
};

} // namespace arkadmin
