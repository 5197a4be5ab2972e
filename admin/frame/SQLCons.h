// TfrmSQLCons: the interactive SQL console of one relational-manager database ("Interactive SQL - DB: <name>"), a
// working window of the main form's client panel. The statements of its memo are sent one after another over the
// main session with the database's connection id, each once the last piece of the reply before it has arrived;
// result sets fill the result list, with counts and elapsed times on the status line, and may be logged to
// isql.log (passwords masked), exported and printed.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/CmdConsRules.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/PCForm.h"
#include "admin/frame/SQLResultRows.h"

#include "ui/Screen.h"

#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace ui {
class TListView;
}

namespace arkadmin {

class ColumnWidening;

class TfrmSQLCons : public TPCForm
{
public:
    enum Option : int
    {
        LimitRows = 0,
        StopOnError = 1,
        StopOnNoRows = 2,
    };

    explicit TfrmSQLCons(QWidget* parent);
    ~TfrmSQLCons() override;

    QLabel* lblStatements;
    QToolButton* btnExecute;
    QToolButton* btnPrev;
    QToolButton* btnNext;
    QToolButton* btnClear;
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnExport;
    QToolButton* btnPrint;
    QToolButton* btnLogging;
    QToolButton* btnSQLHelp;
    QToolButton* btnOptions;
    QPlainTextEdit* mmoCmd;
    ui::TListView* lvResults;
    QLabel* pnlStatus;
    QListWidget* clbOptions;

    //! The database's connection id, sent with every statement.
    int32_t ConnId = 0;

    bool option(Option which) const;
    void setOption(Option which, bool checked);
    QString statusText() const;
    int successCount() const { return m_successful; }
    int failedCount() const { return m_failed; }
    std::filesystem::path logFile() const;

    //! Keeps the main form; an empty history.
    void Setup(TfrmMain* main);
    void NextStatement();

    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void FormClose(ui::CloseAction& action) override;
    void ProcessMsg(std::span<const uint8_t> message) override;

    void btnExecuteClick();
    void btnPrevClick();
    void btnNextClick();
    void btnClearClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnExportClick();
    void btnPrintClick();
    void btnLoggingClick();
    void btnSQLHelpClick();
    void btnOptionsClick();
    void lvResultsSelectItem();

private:
    bool olderBuild() const;
    void mmoCmdChange();
    void runEnded();
    void refuseStatement(std::string_view text);
    void resultPiece(std::span<const uint8_t> message, bool first, bool last);
    void addRows(std::vector<ResultRow> rows);
    void widen(int column, const QString& text);
    void errorReply(bool query);
    void setStatus(const std::string& text);
    void openLog(bool first);
    void log(std::string_view line);
    std::chrono::seconds elapsed() const;
    std::vector<std::string> memoLines() const;
    std::optional<QString> chooseScript(bool save);
    std::optional<QString> chooseExportFormat();
    std::optional<QString> chooseExportFile();
    void writeExport(std::string_view format, const QString& file, std::string_view doneText);

    bool m_limitAcknowledged = false;
    bool m_truncated = false;
    uint8_t m_statementKind = 0; // 4 query, 5 other
    ui::Cursor m_savedCursor = ui::Cursor::Default;
    size_t m_lineIndex = 0;
    int m_successful = 0;
    int m_failed = 0;
    int m_rowCount = 0;
    int m_historyPosition = 0;
    std::vector<int32_t> m_columnTypes;
    std::string m_statement;
    std::string m_lastStatus;
    std::filesystem::path m_scriptDir;
    std::chrono::steady_clock::time_point m_started;
    CommandHistory m_history;
    SQLResultReader m_values;
    std::string m_headerNote; //!< what of the running reply's column header could not be read
    std::ofstream m_log;
    int m_widthCap = 0;
    std::unique_ptr<ColumnWidening> m_widening; //!< of the list's font
};

} // namespace arkadmin
