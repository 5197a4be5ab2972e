/*
 * Looks up the session's account for its privileges, giving none when the account is missing or
 * its list is unreadable.
 */
#include "sim/engine/CommandContext.h"

namespace qnsim {

PrivilegeMask CommandContext::privileges() const
{
    const Record* account = model.find("account", session.account);
    if (account == nullptr)
        return 0;
    return applyPrivilegeList(0, account->get("PRIVILEGE")).valueOr(0);
}

std::string CommandContext::nowText() const
{
    return formatQnDate(now);
}

} // namespace qnsim
