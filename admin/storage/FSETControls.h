// The property controls that Create FSET and Set FSET share: size and limit with their units, the update percent,
// automatic staging, the retention choices with Force Retention, and the replication class. The retention and
// replication part sits in a panel of its own, which is cut off (hidden, the form as much shorter) where the
// storage manager's release or the VSET's directory has none.
//
// Threading: GUI thread only.
#pragma once

#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace arkadmin {

class TStorageDialog;

struct FSETControls
{
    //! The controls made and laid out in `grid` from `row` on (the retention panel below them), their key filters
    //! and fields given to the dialog. `stagingCaption` is the staging box's text.
    FSETControls(TStorageDialog& dialog, QGridLayout& grid, int row, const char* stagingCaption);

    QLineEdit* edtSize;
    QComboBox* cbxSize;
    QLineEdit* edtLimit;
    QComboBox* cbxLimit;
    QLineEdit* edtUpdate;
    QLabel* lblStaging;
    QCheckBox* chkAutoStage;
    QFrame* pnlRetention;
    QFrame* grpRetention;
    QRadioButton* rbRetenDef;
    QRadioButton* rbRetenForever;
    QRadioButton* rbRetenDays;
    QSpinBox* spnReten;
    QCheckBox* chkRetenForce;
    QComboBox* cbxRplClass;

    //! The number with the unit's letter (K, M or G) unless the unit is Bytes.
    static std::string withUnit(const QString& number, const QComboBox& unit);
    //! "DEFAULT", "FOREVER" or the days.
    std::string retentionValue() const;
    //! The class in upper case; empty for none ("" or "<none>").
    std::string rplClass() const;
    //! Fills the retention, Force Retention and class from a record's RETENTION, STATE and RPL_CLASS.
    void readRetention(const std::string& retention, const std::string& state, const std::string& rplClass);
    //! Hides the retention panel and shortens the dialog by its height.
    void cutRetention(QWidget& dialog);
};

inline constexpr const char* kNoRplClass = "<none>";

} // namespace arkadmin
