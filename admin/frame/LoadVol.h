// TfrmLoadVol: "Task: Load Blank Volumes", the working window that guides an operator through loading blank
// cartridges into a library. It asks the storage manager for one blank volume more than wanted
// ("MIGRATE /BLANKS=<n+1> <library>"), then follows the operator messages the main session hands it for its
// library: it shows the volume id each cartridge must carry, has its label printed on the server's label printer
// or asks for a hand-written one, answers the prompts with "CONSOLE /REPLY=<id> C" or "E", reports loading errors
// in plain words, lists the loaded volumes and ends on "BLANK VOLUME LOADS ENDED". Its commands and label jobs go
// on a session of its own.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/LoadVolRules.h"
#include "admin/frame/PushReader.h"
#include "admin/frame/TaskSessionForm.h"
#include "ui/Screen.h"

#include <QString>

#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class TListView;
class TTimer;
} // namespace ui

namespace arkadmin {

class TfrmLoadVol : public TTaskSessionForm, public LoadWindowLink
{
public:
    explicit TfrmLoadVol(QWidget* parent);
    ~TfrmLoadVol() override;

    // Controls.
    QFrame* pnlLibrary;
    QFrame* bvlLibrary;
    QComboBox* cbxLib;
    QLineEdit* edtLib;
    QLineEdit* edtVols;
    QComboBox* cbxMedia;
    QRadioButton* radByPrinter;
    QRadioButton* radByHand;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnReprint;
    QFrame* pnlOpInst;
    QLabel* lblTop;
    QLabel* lblCartId;
    QLabel* lblBottom;
    ui::TListView* lvLoaded;
    QLabel* pnlStatus;
    ui::TTimer* tmrGeneral;

    // State.
    ui::Cursor SavedCursor = ui::Cursor::Default;
    int Step = loadvol::Loading;
    loadvol::Expect Expected = loadvol::Expect::Nothing;
    int Loaded = 0;
    int Remaining = 0;
    std::string LibName;
    std::string ReplyId; //!< empty while no operator message gave one
    std::string CurrVolId;
    bool LibPreselected = false;

    //! Keeps the main form.
    void Setup(TfrmMain* main);
    //! Opens the window's own session.
    void Connect();
    void QNLogin();
    //! Sends a command on the window's session, arms the main form's reply timer and waits for the event.
    void SendRequest(loadvol::Expect expected, const std::string& text);
    void Disconnect();

    // LoadWindowLink and TPCForm: an operator message pushed on the main session.
    std::string libraryName() const override { return LibName; }
    void ProcessMsg(std::span<const uint8_t> message) override;
    // TTaskForm.
    void ProcessSessionMsg(std::span<const uint8_t> message) override;
    void ProcessSessionStatus(int16_t status) override;

    //! FormShow's work, once: the tag, the libraries and media, the instructions, the connection. The opener runs
    //! it before the window is shown (a window in a hidden panel gets no show event yet).
    void Prepare();
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;

    void btnOKClick();
    void btnCancelClick();
    void btnReprintClick();
    void cbxLibChange();
    void tmrGeneralFired();

    //! True once the session has signed on and its console request has its reply: Begin waits for it.
    bool isConsoleReady() const { return m_consoleReady; }

    //! The loaded volumes as the list shows them, with the picture index of each.
    QString loadedId(int row) const;
    int loadedImage(int row) const;

private:
    void fillMedia();
    void consoleReady();
    void begin();
    void loadMessage(const std::string& text);
    void blankWanted(const std::string& text);
    void prelabeledWanted();
    void loadError(int index, const std::string& id);
    void labelCompleted(std::span<const uint8_t> message);
    void showCompletion();
    void sendReply(char answer, loadvol::Expect expected);
    bool sendLabel(bool timed);
    void removeLastLoaded();
    void addLoaded();
    void showCount();
    void setInstructions(const QString& top, const QString& cartId, const QString& bottom);
    void setColour(const QColor& colour);
    bool labelChoiceShown() const;
    void closeWindow();
    void defaultCursor();

    TaskSession m_session{*this, "SendRequest"};
    bool m_prepared = false;
    bool m_consoleAsked = false;
    bool m_consoleReady = false;
    QLabel* m_intro = nullptr;
};

} // namespace arkadmin
