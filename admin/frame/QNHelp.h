// TfrmQNHelp: the command help viewer ("Arkelon Command Language Help"). It asks the storage manager over the
// main session for its help topics ("HELP") and a topic's text ("HELP <topic>"), keeps the topics asked for at the
// top of the topic box below a separator, and goes into a sub-topic when a word of the text is double-clicked.
// A preset topic (the form's Hint) is asked for as soon as the topics have arrived.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace arkadmin {

class TfrmMain;

class TfrmQNHelp : public TPCForm
{
public:
    //! The request whose reply is awaited.
    enum class Mode : int
    {
        None = 0,
        TopicList = 2,
        TopicText = 3,
    };

    explicit TfrmQNHelp(TfrmMain* owner);

    QComboBox* cbxTopics;
    QPlainTextEdit* mmoHelp;
    QPushButton* btnFind;
    QPushButton* btnBack;
    QPushButton* btnCancel;
    QLabel* lblTopic;
    QLabel* lblNavigate;

    Mode mode() const { return m_mode; }
    //! The text of the topic box.
    std::string topic() const;

    void FormShow() override;
    void ProcessMsg(std::span<const uint8_t> message) override;

    void btnFindClick();
    void btnBackClick();
    //! A word of the text was double-clicked (it is the memo's selection).
    void mmoHelpDblClick();

private:
    void sendHelp(std::string_view command);
    void showTopics(std::string_view text);
    void showTopicText(uint8_t sequence, std::string_view text);
    void addToHistory(const QString& topic);

    Mode m_mode = Mode::None;
    bool m_separatorAdded = false;
};

//! Opens the help viewer modally over the main form; with a preset topic its text is asked for at once. The
//! storage dialogs' help buttons call it with the command being edited.
void openCommandHelp(TfrmMain& main, std::string_view presetTopic = {});

} // namespace arkadmin
