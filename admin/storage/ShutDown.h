// TfrmShutDown, caption "Shut Down Arkelon": shuts the storage manager down now or after a delay (optionally only
// once activity has been over for a while), with a broadcast message, or cancels a pending shutdown. The storage
// manager may drop the link as it goes down, so an answer that does not come within five seconds counts as the
// shutdown having begun. After an accepted shutdown "now" the dialog returns "Shutdown" in Hint.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ui {
class TTimer;
}

namespace arkadmin {

class TfrmShutDown : public TStorageDialog
{
public:
    static constexpr uint8_t kShutdown = 1;
    static constexpr int kAnswerWaitMs = 5000;
    static constexpr const char* kBroadcastField = "Broadcast message";

    explicit TfrmShutDown(QWidget* owner);

    QLabel* QNTitle;
    QRadioButton* radNow;
    QRadioButton* radAfter;
    QRadioButton* radCancel;
    QSpinBox* edtDelay;
    QCheckBox* chkTimeout;
    QSpinBox* edtTimeout;
    QPlainTextEdit* edtBroadcast;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    ui::TTimer* tmrWait;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();
    //! No answer within the wait: the shutdown is taken as begun.
    void tmrWaitFired();

private:
    void updateControls();
    void begun();
    bool m_now = false;
    bool m_cancelling = false;
};

} // namespace arkadmin
