// TfrmPrnLabel, caption "Print Label": prints copies of one label text on the console server's label printer, one
// job record a copy on the main session. The copies go one after another: each after the answer to the one before
// and a pause of 500 ms, so that one record is outstanding at a time. An answer that reports a tape or printer
// fault ends the printing with its box; the copies not yet sent are not sent. The dialog arms no reply timer:
// without an answer it stays printing until its window is closed, and a late answer finds no form with its tag.
//
// Label texts the server cannot print as labels (LabelJobRules.h) are refused before anything is sent.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TfrmPrnLabel : public TPCForm
{
public:
    //! ReqKind while a label record is outstanding.
    static constexpr uint8_t kLabel = 2;
    //! The pause between an answer and the next copy.
    static constexpr int kPauseMs = 500;

    explicit TfrmPrnLabel(QWidget* owner);

    QLabel* lblDesc;
    QLabel* Label1;
    QLineEdit* edtLabel;
    QLabel* lblCount;
    QLineEdit* edtCount;
    QLabel* lblStatus;
    QProgressBar* pbStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    //! The pause before the next copy; it ends with the form.
    ui::TTimer* tmrPause;

    //! The copies still to print.
    int LabelsLeft = 0;
    //! kLabel while a label record awaits its answer, else 0.
    uint8_t ReqKind = 0;

    void FormShow() override;
    void FormActivate() override;
    void ProcessMsg(std::span<const uint8_t> message) override;
    void btnOKClick();
    void edtLabelChange();

private:
    void nextLabel();
    void ready();
    void setPrinting(bool printing);
    bool refuse(QLineEdit* field, const std::string& text);

    bool m_focusOnActivation = true;
};

//! The main form's "Print Label..." command: the dialog made with the main form as owner and run modally.
ui::ModalResult openLabelPrinting(TfrmMain& main);

} // namespace arkadmin
