// TfrmUSelect: the activity-log report wizard. Its three pages choose the log files ("FileSelect"), one of the
// eight predefined reports with its options and the time range ("ReportSelect"), and show the report's
// definition ("FinishUp"); "Finish" leaves the files, the selection rules, the definition, the time range and
// the report's number for the report window.
//
// Threading: GUI thread only.
#pragma once

#include "reports/AlogRules.h"

#include "ui/Form.h"

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace actlog {
class TALog;
}

namespace arkeo {

class TfrmMain;

class TfrmUSelect : public ui::TForm
{
public:
    //! `folder` is where the folder list starts; `main` stores the folder chosen (none in tests without one).
    TfrmUSelect(QWidget* owner, const QString& folder, TfrmMain* main);
    ~TfrmUSelect() override;

    // Controls.
    QStackedWidget* nbWizard;
    QWidget* pgFileSelect;
    QWidget* pgReportSelect;
    QWidget* pgFinishUp;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QListWidget* lbDir;
    QListWidget* lbFiles;
    QLabel* lblLogDate;
    QListWidget* lbRepTypes;
    QStackedWidget* nbOptions;
    QComboBox* cbTransType;
    QLineEdit* edDBName;
    QLineEdit* edVSetFilter;
    QLineEdit* edStartTime;
    QLineEdit* edEndTime;
    QPlainTextEdit* memDefinition;

    // Results.
    QStringList LogFiles;
    std::vector<TFilterItem> Rules;
    int ReportNo = 0;
    QDateTime StartTime;
    QDateTime EndTime;
    QString fromText() const;
    QString toText() const;
    QStringList definitionLines() const;
    const actlog::TALog* log() const { return m_log.get(); }
    QString folder() const { return m_folder; }

    void setFolder(const QString& folder);
    void lbFilesClick();
    void lbRepTypesClick();
    void btnNextClick();
    void btnBackClick();
    void edStartTimeExit();
    void edEndTimeExit();

private:
    void buildControls();
    QWidget* buildFilePage();
    QWidget* buildReportPage();
    QWidget* buildFinishPage();
    void FormCreate();
    bool takeFiles();
    void showPage(QWidget* page);
    int chosenReport() const;

    QString m_folder;
    TfrmMain* m_main;
    std::unique_ptr<actlog::TALog> m_log;
};

} // namespace arkeo
