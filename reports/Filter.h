// TfrmFilter: the field-filter dialog of the activity-log browser. It lists the fields of the common header (from
// the account on: the record type and system id cannot be filtered) or of one checked record type, with the
// filter text of each, and edits the text of the chosen field on the page of its type. Choosing another entry
// and OK store the entry's filters into the browser's lists; closing without OK keeps what was stored before.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ALogFilter.h"

#include "ui/Form.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

namespace actlog {
class TALog;
}
namespace ui {
class TListView;
class TListItem;
} // namespace ui

namespace arkeo {

//! One entry of the dialog's type list: the caption shown and the record type (0: the header).
struct FilterEntry
{
    QString caption;
    int32_t type = 0;
};

class TfrmFilter : public ui::TForm
{
public:
    //! The pages of the filter values, in the order of the page control.
    enum class Page
    {
        Text = 0,
        Numeric = 1,
        Date = 2,
        Blank = 3,
    };

    //! `checkedTypes` are the record types checked in the browser; `filters` are the browser's lists, which the
    //! dialog changes. The log and the lists must outlive the dialog.
    TfrmFilter(QWidget* owner, const actlog::TALog& log, FilterLists& filters,
               const std::vector<FilterEntry>& checkedTypes, const QDateTime& fileStart, const QDateTime& fileEnd);
    ~TfrmFilter() override;

    // Controls.
    QComboBox* cbSelectedRecs;
    ui::TListView* lvFilterFields;
    QStackedWidget* pgFilters;
    QLineEdit* edTextFilter;
    QPushButton* btnTextClear;
    QLineEdit* edNumFilter;
    QPushButton* btnNumClear;
    QLabel* lblStart;
    QLabel* lblEnd;
    QDateEdit* dtpStartDate;
    QTimeEdit* dtpStartTime;
    QDateEdit* dtpEndDate;
    QTimeEdit* dtpEndTime;
    QCheckBox* ckExact;
    QPushButton* btnDateClear;
    QPushButton* btnClearAll;
    QPushButton* btnOK;

    Page page() const;
    //! The record type of the entry shown (0: the header).
    int32_t currentType() const;

    void cbSelectedRecsChange();
    void lvFilterFieldsSelectItem();
    void FillFields();
    void SaveFilters();
    void UpdateDateValue();
    void btnDateClearClick();
    void btnClearAllClick();
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    //! A page of one filter edit with its hint above it and its "Clear" button.
    QWidget* buildEditPage(const QString& name, int helpContext, const QString& text, QLineEdit*& edit,
                           QPushButton*& clear);
    QWidget* buildTextPage();
    QWidget* buildNumericPage();
    QWidget* buildDatePage();
    //! The field position of the first row: the header's rows start at the account.
    int32_t firstField() const;
    //! Puts the text into the chosen row's filter column, widening the column to fit.
    void setRowText(const QString& text);
    void showDateText(const QString& text);
    void resetDates();
    //! Sets the pickers; a value they refuse beeps.
    void setPickers(QDateEdit* date, QTimeEdit* time, const QDateTime& value);
    void setStart(const QDateTime& value);
    void setEnd(const QDateTime& value);
    QDateTime startValue() const;
    QDateTime endValue() const;
    void enableEnd(bool enabled);

    const actlog::TALog& m_log;
    FilterLists& m_filters;
    QDateTime m_fileStart;
    QDateTime m_fileEnd;
    int32_t m_shownType = 0; //!< the entry whose rows are listed, saved when another is chosen
    bool m_filling = false;  //!< controls are being set by the dialog itself, not by the user
};

} // namespace arkeo
