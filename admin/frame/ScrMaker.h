// TfrmScrMaker: the script editor ("Script Maker"), a modal dialog. Its memo holds the script; its list holds the
// three directives and every command format of the connected storage manager, which are dragged into the script.
// The command list is built once per release from the storage manager's help ("HELP", then "HELP <topic>" for
// each topic and sub-topic in turn, on the main session) and kept in a cache file in the script folder.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace arkadmin {

class TfrmMain;

class TfrmScrMaker : public TPCForm
{
public:
    //! The request whose reply is awaited.
    enum class Request : int
    {
        None = 0,
        TopicList = 2,
        Topic = 3,
    };

    explicit TfrmScrMaker(TfrmMain* owner);

    QLabel* lblCmds;
    QListWidget* lbxCmds;
    QPlainTextEdit* mmoScript;
    QToolButton* btnNew;
    QToolButton* btnOpen;
    QToolButton* btnSave;
    QToolButton* btnClose;
    QToolButton* btnPrint;
    QToolButton* btnExpand;
    QToolButton* btnUpdate;
    QLabel* lblFileName;
    QPushButton* btnOK;

    const std::filesystem::path& cacheFile() const { return m_cacheFile; }
    const QString& fileName() const { return m_fileName; }
    bool changed() const { return m_changed; }
    //! The topics still to be asked about during an update.
    const std::vector<std::string>& topics() const { return m_topics; }
    bool updating() const { return m_updating; }

    void FormShow() override;
    void FormActivate() override;
    void ProcessMsg(std::span<const uint8_t> message) override;

    void btnNewClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnCloseClick();
    void btnPrintClick();
    void btnExpandClick();
    void btnUpdateClick();
    void btnOKClick();
    //! An item of the command list dropped on the script: appended as its last line.
    void lstDragDrop(const QString& item);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mmoScriptChange();
    void loadCommandList();
    //! Asks "Save the current script?" when it changed, and saves on OK. False when the editor went away meanwhile.
    bool offerSave();
    void setScriptOpen(bool open);
    std::vector<std::string> scriptLines() const;
    void topicListReply(std::string_view text);
    void topicReply(std::string_view text);
    void askCurrentTopic();
    void recordFormat(std::string_view line);
    std::optional<QString> chooseScriptFile(bool save);

    std::vector<std::string> m_topics;
    std::filesystem::path m_cacheFile;
    QString m_fileName;
    std::filesystem::path m_scriptDir;
    bool m_changed = false;
    bool m_newFile = true;
    Request m_request = Request::None;
    size_t m_topicIndex = 0;
    int m_widest = 0;
    bool m_updating = false;
    std::set<std::string> m_asked;   // the topics asked about in this update, each once
    std::string m_pieces;            // the reply pieces received so far
    bool m_loading = false;          // the memo is being filled by the editor itself
    QWidget* m_scriptArea = nullptr; // holds the list and the memo, which covers the list when expanded
};

} // namespace arkadmin
