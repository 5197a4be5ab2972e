// TfrmExpFmt: the output-format chooser of the exports ("Select Output Format"): the caller adds the formats it
// offers and says whether a result set is exported; the description of the chosen format is shown below it. In
// the older build it is "Select Ouput Format", as that build has always spelt it, with its one format.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/ListExport.h"
#include "admin/frame/PCForm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace arkadmin {

inline constexpr std::string_view kCSVFormat = GenFuncs::kExportCSV;
inline constexpr std::string_view kSQLFormat = "SQL - \"CREATE\" statement(s)";
//! The older build's one format, which its chooser holds whatever the caller adds.
inline constexpr std::string_view kOlderCSVFormat = "Comma-Separated Values (.csv)";

class TfrmExpFmt : public TPCForm
{
public:
    explicit TfrmExpFmt(QWidget* owner);

    QComboBox* cbxFormat;
    QPlainTextEdit* mmoDesc;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    //! The rows exported are a result set's, not a table's.
    bool ResultSet = false;

    void FormShow() override;
    void cbxFormatChange();
};

} // namespace arkadmin
