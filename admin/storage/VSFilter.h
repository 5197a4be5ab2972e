// TfrmVSFilter, "Filter List" of the browser's VSET list: builds the query "SHOW VSET <name> /XML" with the chosen
// directory, hold status, library, medium and memo, and leaves it in Hint for the browser to run. The name takes
// one wildcard at most, and not in first place unless it is the whole name. The memo box has several lines, but a
// line break would end the command and start another, so it is refused like any control character.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/ListFilters.h"

class QComboBox;
class QPlainTextEdit;

namespace arkadmin {

class TfrmVSFilter : public TNameFilterDialog
{
public:
    explicit TfrmVSFilter(QWidget* owner);

    QLineEdit* edtName; //!< the name pattern (edtPattern)
    QComboBox* cbxHold;
    QComboBox* cbxMedia;
    QComboBox* cbxLib;
    QComboBox* cbxDir;
    QPlainTextEdit* edtMemo;

    //! The media codes offered before a library is chosen, in the media-type table's order.
    static const QStringList& allMedia();

    void FormShow() override;

protected:
    bool accept() override;

private:
    void libraryChosen();
};

} // namespace arkadmin
