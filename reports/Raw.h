// TfrmRaw: the raw data window, which shows the measures of one quarter-hour record of a performance data file
// exactly as stored: the common measures in boxes, the per-library and per-drive measures in a grid, and the
// record's time in a chosen zone. The user picks the file (TfrmOpen), steps through the records or jumps to a
// day, hour and quarter.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace arkeo {

class TZLMFile;

//! A spin button: the two arrows, nothing else.
struct TSpinButton
{
    QWidget* widget;
    QToolButton* up;
    QToolButton* down;
    void setEnabled(bool on);
};

class TfrmRaw : public TWorkingWindow
{
public:
    explicit TfrmRaw(QWidget* workArea);
    ~TfrmRaw() override;

    QWidget* pnlRaw; //!< the inner panel holding the grid and the controls
    QLineEdit* edSource;
    QLineEdit* edTZ;
    TSpinButton spnTZ;
    QLineEdit* edCurInt;
    TSpinButton spnInt;
    QLineEdit* edDay;
    QLineEdit* edHour;
    QLineEdit* edInt;
    QPushButton* btnDirect;
    QPushButton* btnOpenFiles;
    QTableWidget* grdLib;
    std::map<int32_t, QLineEdit*> MeasureBoxes; //!< the common measures' boxes by measure number

    int32_t RawPosition = 0;
    int32_t RawZoneHours = 0;
    int32_t ShownTime = 0;

    bool Setup(TfrmMain& main) override;
    void LayoutGrid(int32_t libraries, int32_t drives, int32_t deviceMeasures, int32_t libraryMeasures);
    //! Shows record n; false when it lies past the end of the file (nothing changes).
    bool ShowInterval(int32_t n);
    void btnOpenFilesClick();
    //! Opens a file as "Select File ..." does after its dialog.
    bool OpenFile(const std::string& fileName, int32_t rawDay);
    void spnIntDownClick();
    void spnIntUpClick();
    void btnDirectClick();
    void spnTZDownClick();
    void spnTZUpClick();
    void DisplayIntervalTime();
    bool hasFile() const { return m_file != nullptr; }

    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

private:
    QWidget* buildMeasureBoxes();
    void setZone(int32_t hours);

    std::unique_ptr<TZLMFile> m_file;
};

//! A box's number as the fields read it: empty is 0; anything else that is not a decimal number raises
//! std::invalid_argument with the conversion error's text.
int32_t fieldNumber(const QString& text);

} // namespace arkeo
