// The browser's actions on its account and group lists that open the account and group dialogs.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::ShowAccountProps()
{
    standIn("ShowAccountProps");
}

void TfrmBase::SetAccounts()
{
    standIn("SetAccounts");
}

void TfrmBase::SetGroup()
{
    standIn("SetGroup");
}

void TfrmBase::CreateAccount()
{
    standIn("CreateAccount");
}

void TfrmBase::CloneAccount()
{
    standIn("CloneAccount");
}

void TfrmBase::CreateGroup()
{
    standIn("CreateGroup");
}

} // namespace arkadmin
