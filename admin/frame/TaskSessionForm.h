// TTaskSessionForm: a window with a console-server connection of its own that signs it on with the main form's
// account (TaskSession): the link to the main form (its account, tags, session defaults, reply timer and
// diagnostics) and the boxes, as the task window and the command console share them.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/TaskForm.h"
#include "admin/frame/TaskSession.h"

#include <string>

namespace arkadmin {

class TTaskSessionForm : public TTaskForm, protected virtual TaskSessionLink
{
public:
    using TTaskForm::TTaskForm;

protected:
    int16_t netSend(std::span<const uint8_t> record) override;
    uint16_t nextTag() override;
    int32_t sessionId() const override { return SessionID; }
    TaskAccount account() const override;
    SessionDefaults sessionDefaults() const override;
    void armReplyTimer() override;
    void logDebug(std::string_view line) override;
    void errorBox(std::string_view text) override;
    void showAdvisory(std::string_view reply) override;

    //! Print: the output (lines ended by CR LF or LF) as the memo report "Arkelon Task" in the report preview, or
    //! "There is nothing to print." for an empty output. Modal: the caller touches nothing of the window after it.
    void printOutput(const std::string& output);
};

} // namespace arkadmin
