// TfrmALog: the activity-log browser. It opens one activity-log file, reads its records in batches into a list
// (within the From and To times, of the checked record types, passing the field filters) and shows every field
// of the record chosen; its printout lists those fields.
//
// A batch keeps its own next position and seeks there before each record, so a record shown meanwhile (read
// again through the same log) does not move it. Closing during a batch stops the batch; the window goes once the
// batch has returned.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ALogFilter.h"
#include "reports/WorkingWindow.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace actlog {
class TALog;
}
namespace ui {
class TListView;
class TListItem;
} // namespace ui

namespace arkeo {

//! The choices of "Start reading from".
enum class ReadFrom
{
    Beginning = 0,
    LastRead = 1,
    Selection = 2,
};

class TfrmALog : public TWorkingWindow
{
public:
    explicit TfrmALog(QWidget* workArea);
    ~TfrmALog() override;

    static constexpr int DefaultRecsPerRead = 200;

    // Controls.
    QLabel* lblSysId;
    QLabel* lblVersion;
    QLineEdit* edStartTime;
    QLineEdit* edEndTime;
    QListWidget* cbRecFilter;
    QPushButton* btnCheck;
    QPushButton* btnUncheck;
    QPushButton* btnFilter;
    QGroupBox* rgReadFrom;
    QButtonGroup* rgReadFromItems;
    QPushButton* btnRead;
    ui::TListView* lvRecs;
    ui::TListView* lvFields;
    QPlainTextEdit* memField;

    // State.
    int64_t FirstRecPos = 0;
    int64_t LastReadPos = 0;
    std::optional<int64_t> SelectedPos; //!< none until a record has been shown
    int MaxRecsPerRead = DefaultRecsPerRead;
    bool StopRead = false;
    bool OpenFailed = true;
    QDateTime StartTime;
    QDateTime EndTime;
    QDateTime FileStart;
    QDateTime FileEnd;
    FilterLists Filters;
    QString StatusText;

    //! Opens the file the user chooses; false (the box shown) when it is not a valid activity log or the user
    //! cancelled.
    bool Setup(TfrmMain& main) override;
    bool OpenLog(TfrmMain& main);
    //! Opens that file (the box shown when it gives no window); what OpenLog does once a file is chosen, but for
    //! remembering its folder.
    bool OpenFile(const QString& file);

    void btnReadClick();
    void lvRecsSelectItem();
    void lvFieldsSelectItem();
    void edStartTimeExit();
    void edEndTimeExit();
    void btnCheckClick();
    void btnUncheckClick();
    //! The filter dialog over the checked record types; it changes Filters.
    void btnFilterClick();
    bool RecordPasses(int32_t type) const;

    ReadFrom readFrom() const;
    void setReadFrom(ReadFrom choice);
    bool reading() const { return m_reading; }
    const actlog::TALog* log() const { return m_log.get(); }

    //! The main window's Print: the fields of the chosen record.
    void PrintRecord();
    void PrintWindow(QPrinter& printer) override;

    void FormActivate() override;
    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void buildControls();
    void setHelpContexts();
    bool typeChecked(int32_t type) const;
    void AddRecordRow();
    void AddFieldRows(int32_t definition);
    //! Reads and shows one batch from `position`; false when the window has gone meanwhile.
    bool readBatch(int64_t position);
    void endBatch(bool atEnd, int64_t next);
    void showStatus();

    std::unique_ptr<actlog::TALog> m_log;
    bool m_reading = false;
    bool m_closeAfterRead = false;
};

} // namespace arkeo
