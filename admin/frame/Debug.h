// TfrmDebug: the diagnostics window, one of the plug-in's working windows while the preference Debug is on. The main
// form writes its diagnostics lines here (addLine) and reads the four options; the window clears and saves its
// text and switches logging to the file pair ARADiagsA.log / ARADiagsB.log in the LogDir folder.
//
// Every line is masked (maskPasswords) before it is shown or logged. Threading: GUI thread only.
#pragma once

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/DiagnosticsLog.h"

#include "ui/Form.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QToolButton;

namespace arkadmin {

class TfrmDebug : public ui::TForm
{
public:
    //! fallbackLogFolder holds the log files while LogDir is empty.
    TfrmDebug(QWidget* parent, const TrecPrefs& prefs, std::filesystem::path fallbackLogFolder,
              ui::FormKind kind = ui::FormKind::Child);

    QPlainTextEdit* mmoDebug;
    QToolButton* btnClear;
    QToolButton* btnSave;
    QToolButton* btnOptions;
    QLabel* lblLogging;
    QListWidget* clbOptions;

    //! Asks for the file to save to, starting in the given folder; std::nullopt when none was chosen. A Qt save
    //! dialog unless replaced (tests).
    std::function<std::optional<QString>(const QString& startFolder)> chooseSaveFile;
    //! The main form's context-help button: off while this window is active.
    std::function<void(bool enabled)> setContextHelpEnabled;

    bool option(DebugOption option) const;
    //! File A of the log pair (empty before logging was first switched on).
    const std::filesystem::path& logFileA() const { return m_log.fileA(); }

    //! One diagnostics line: masked, the time put in front when asked, added to the window and, while logging, to
    //! file A.
    void addLine(std::string_view text);

    void btnClearClick();
    void btnSaveClick();
    void btnOptionsClick();
    //! Any click on the options list (the clicked item's check has been turned over).
    void clbOptionsClick();
    void FormActivate() override;
    void FormDeactivate() override;
    void FormClose(ui::CloseAction& action) override;

private:
    QString startFolder() const;

    const TrecPrefs& m_prefs;
    DiagnosticsLog m_log;
};

} // namespace arkadmin
