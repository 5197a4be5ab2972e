// The main window "File Retrieval": signs on through the login dialog, lists the storage manager's performance,
// VSET and activity-log files of the chosen year and month, and copies the selected ones, one at a time, into the
// chosen folder under the names the report plug-in reads.
//
// Threading: the window lives on the user-interface thread. The session and file components raise their events
// on their worker thread: the copy's handlers write and finish the local file there (a block is gone when OnRead
// returns), and everything that touches windows, the cursor, the list or a box is handed to this thread as a
// closure over copied values. No handler waits for this thread. While a box or dialog of the flow is open, the
// handed-over work, the relogin and the next copy step wait for it to close.
#pragma once

#include "filecopy/FileNames.h"
#include "platform/ThreadMessages.h"
#include "ui/DialogService.h"
#include "ui/Form.h"

#include <QPointer>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace platform {
class Registry;
}

namespace ui {
class WindowMessages;
}

namespace eoxfer {

class CopyTarget;
class TArkelon;
class TArkelonFile;
class TArkelonThread;
class TfrmLogin;
class TfrmOverwrite;
class TfrmStatus;

inline constexpr uint32_t WM_RELOGIN = 1425;
inline constexpr uint32_t WM_COPYNEXT = 1427;

//! The overwrite mode of the copy flow: kept for the program's life.
enum OverwriteMode : int
{
    OverwriteAsk = 0,
    OverwriteAll = 1,
    OverwriteNone = 3,
};

class TfrmMain : public ui::TForm
{
    Q_OBJECT

public:
    //! The session outlives the window; the three dialogs are the program's, made before the window shows.
    TfrmMain(TArkelon& arkelon, platform::Registry& registry, std::filesystem::path ini);
    ~TfrmMain() override;

    void setDialogs(TfrmLogin* login, TfrmStatus* status, TfrmOverwrite* overwrite);
    //! Ends the program (the login cancelled, the window closed); by default quits the application.
    std::function<void()> onEnd;

    // Controls.
    QComboBox* drvLocal = nullptr;
    QTreeView* dirLocal = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLineEdit* edPrefix = nullptr;
    QLabel* lblQN = nullptr;
    QListWidget* lbMessages = nullptr;
    QLabel* lbFile = nullptr;
    QGroupBox* grpStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblSelCount = nullptr;
    QLabel* lblCopiedCnt = nullptr;
    QLabel* lblCancelPending = nullptr;
    QProgressBar* pbFileCopy = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

    // Published handlers.
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void btnCopyClick();
    void btnCancelClick();
    void btnCloseClick();
    void btnHelpClick();
    void edPrefixChange();
    void lbMessagesClick();
    void lbMessagesMouseMove(const QPoint& position);
    void FileListBox1DragDrop();

    //! The destination folder (what dirLocal shows).
    const std::filesystem::path& directory() const { return m_directory; }
    void setDirectory(const std::filesystem::path& folder);
    int overwriteMode() const { return m_overwriteMode; }
    int copiedCount() const { return m_copiedCount; }
    bool copyRunning() const { return !m_copyList.empty(); }
    bool signedOn() const { return m_signedOn; }
    const std::string& group() const { return m_group; }
    platform::WindowHandle windowHandle() const;
    //! True when Close ended the program (it signed off first); closing the window otherwise does not sign off.
    bool closedByButton() const { return m_closedByButton; }

    void DoLogin();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void windowMessage(const platform::Message& message);
    //! Hands work to this thread; callable from any thread.
    void runOnUi(std::function<void()> work);
    void runHandedWork();
    //! Runs a box or dialog of the flow; false when the window went meanwhile (then touch nothing).
    bool flowModal(const std::function<void()>& show);
    ui::ModalResult flowBox(bool& alive, ui::MessageKind kind, const QString& text,
                            ui::Buttons buttons = {ui::ModalResult::Ok}, const QString& caption = {});
    bool flowBusy() const { return m_modalDepth > 0; }

    // The components' events (worker thread).
    void ARKStatus(TArkelonThread* sender, intptr_t cmdObj, int status);
    void ARKReceive(TArkelonThread* sender, intptr_t cmdObj, const std::string& response, bool cmdEnd);
    void ARKError(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response);
    void ARKFileFileStatus(TArkelonThread* sender, intptr_t cmdObj, int status);
    void ARKFileRead(TArkelonThread* sender, intptr_t cmdObj, const void* buffer, int32_t length);
    void ARKFileFileError(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response);

    // Their effects (this thread).
    void sessionStatus(int status);
    void receivedLine(intptr_t tag, const std::string& line, bool cmdEnd);
    void sessionError(intptr_t tag, int32_t code, const std::string& response);
    void RequestFileList(int step);
    void CopyNextFile();
    void NextFile();
    void endRun();
    void fileEnded(bool copied);
    void refreshFileList();
    //! The local file of the copy in progress (any thread).
    std::shared_ptr<CopyTarget> currentTarget();
    //! Removes the unfinished copy's temporary file and lets go of it.
    void discardTarget();
    void showProgress();

    TArkelon& m_arkelon;
    std::unique_ptr<TArkelonFile> m_file;
    platform::Registry& m_registry;
    const std::filesystem::path m_ini;
    ui::WindowMessages* m_messages = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QPointer<TfrmLogin> m_login;
    QPointer<TfrmStatus> m_status;
    QPointer<TfrmOverwrite> m_overwrite;

    // Program-wide state.
    std::string m_qnName;
    Selection m_selection;
    std::string m_group = "*";
    std::string m_pattern;
    int m_filesFound = 0;
    bool m_registrySources = false;
    bool m_signedOn = false;
    bool m_lossShown = false;

    // The window's fields.
    std::filesystem::path m_directory;
    std::string m_prefix;
    std::string m_dataPath;
    bool m_cancel = false;
    int m_overwriteMode = OverwriteAsk;
    int m_copiedCount = 0;
    std::deque<std::string> m_copyList;
    bool m_firstShow = true;
    bool m_closedByButton = false;

    // Shared with the worker's handlers.
    std::mutex m_copyLock;
    std::shared_ptr<CopyTarget> m_target; // the local file of the copy in progress
    std::atomic<int64_t> m_byteTotal{0};
    std::atomic<bool> m_completed{false};  // the current file reached its end and was renamed into place
    std::atomic<bool> m_staleClose{false}; // a file ended by 2587 is still open in the component
    std::atomic<bool> m_progressPending{false};
    std::atomic<bool> m_sessionLost{false};

    std::mutex m_workLock;
    std::deque<std::function<void()>> m_work;
    int m_modalDepth = 0;
    bool m_reloginDeferred = false;
    bool m_copyNextDeferred = false;
};

} // namespace eoxfer
