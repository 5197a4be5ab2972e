// TfrmPreferences: the preferences dialog of the report plug-in. It edits the shift times of the plug-in's key and
// the report values (data path, file prefix, libraries, devices, layout path) of one data source at a time. After
// OK its callers take the "Data path:" and "File prefix:" texts as the current ones.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace arkeo {

class TfrmMain;

//! The quarters of a shift text "HH:MM-HH:MM" as the preferences read it: each time through TimeToQuarter, and
//! "24:MM" as the last quarter; std::nullopt when either time does not read.
std::optional<std::pair<int32_t, int32_t>> shiftQuarters(std::string_view text);
//! The shift text normalised: its start as its quarter's first minute, its end as its quarter's last one;
//! std::nullopt when it does not read.
std::optional<std::string> normalisedShift(std::string_view text);

class TfrmPreferences : public ui::TForm
{
public:
    explicit TfrmPreferences(TfrmMain* main);

    // The shift edits: 1st, 2nd, 3rd shift and the full day.
    QLineEdit* medShift1;
    QLineEdit* medShift2;
    QLineEdit* medShift3;
    QLineEdit* medFullDay;
    QComboBox* cbDataSource;
    QLineEdit* edtDataPath;
    QPushButton* btnDataPath;
    QLineEdit* edtPrefix;
    QSpinBox* seLibraries;
    QSpinBox* seDevices;
    QLineEdit* edtLayoutPath;
    QPushButton* btnLayoutPath;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnApply;
    QPushButton* btnHiddenOK; //!< never shown; closes the dialog with OK

    //! Leaving a shift edit: its text normalised; a text that does not read stays as it is.
    void ShiftExit(QLineEdit* edit);
    void cbDataSourceChange();
    void btnDataPathClick();
    void btnLayoutPathClick();
    void btnOKClick();
    void btnApplyClick();
    //! Saves the shifts and the data source's values; false (after its box) when nothing may be saved.
    bool SaveSettings();

private:
    void showSourceSettings();
    //! The folder exists, or the user let it be created and it now does.
    bool folderReady(const QString& folder, const QString& question);
    bool writeShifts();
    bool writeSourceValues();
    void enableApply();

    QPointer<TfrmMain> m_main;
    std::array<QLineEdit*, 4> m_shifts{};
};

} // namespace arkeo
