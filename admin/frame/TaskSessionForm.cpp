#include "admin/frame/TaskSessionForm.h"

#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

namespace arkadmin {

int16_t TTaskSessionForm::netSend(std::span<const uint8_t> record)
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    if (!intf || !intf->NetSend)
        return -1;
    return intf->NetSend(uint16_t(SessionID), record.data(), int32_t(record.size()));
}

uint16_t TTaskSessionForm::nextTag()
{
    return frmMain ? uint16_t(frmMain->NextTag()) : 0;
}

TaskAccount TTaskSessionForm::account() const
{
    if (!frmMain)
        return {};
    return {frmMain->Account, frmMain->Password.reveal(), frmMain->QNName};
}

SessionDefaults TTaskSessionForm::sessionDefaults() const
{
    if (!frmMain)
        return {};
    return {frmMain->DefaultsChanged, frmMain->DefGroup, frmMain->DefVSET, frmMain->DefFSET};
}

void TTaskSessionForm::armReplyTimer()
{
    if (frmMain)
        frmMain->armReplyTimer(ReplyWatch::CommandLanguage);
}

void TTaskSessionForm::logDebug(std::string_view line)
{
    if (frmMain)
        frmMain->LogDebug(line);
}

void TTaskSessionForm::errorBox(std::string_view text)
{
    GenFuncs::ShowErrorBox(text);
}

void TTaskSessionForm::showAdvisory(std::string_view reply)
{
    (void)GenFuncs::ShowAdvisory(reply);
}

} // namespace arkadmin
