/*
 * Builds each request as a zero-filled byte vector and then sets only the bytes that differ from
 * 0. The administration requests start from adminHeader, while the list and sign-on requests set
 * their type themselves and do not carry the administration level. The functions share no state
 * and can be called in any order.
 */
#include "serveradmin/records/AdminRequests.h"

#include <algorithm>

namespace hgadmin {

namespace {

// The FormId goes out low byte first, so 0xFFFE becomes FE FF. A length below 4 would not hold the
// header.
Bytes adminHeader(uint8_t type, uint16_t formId, size_t length = 4)
{
    Bytes record(length, 0);
    record[0] = type;
    record[1] = ADMIN_CLIENT_LEVEL;
    record[2] = uint8_t(formId & 0xFF);
    record[3] = uint8_t(formId >> 8);
    return record;
}

} // namespace

Bytes configRequest()
{
    return adminHeader(MT_ADMCONFIG, 0);
}

Bytes restartRequest()
{
    return adminHeader(MT_ADMCONFIG, 2);
}

Bytes restoreRequest(int backup)
{
    // Any value other than 1 selects the second backup.
    return adminHeader(MT_ADMUPDATE, backup == 1 ? kRestoreBackup1 : kRestoreBackup2);
}

Bytes statsRequest()
{
    return adminHeader(MT_ADMSTATS, 0);
}

Bytes logResetRequest()
{
    return adminHeader(MT_ADMSTATS, 1);
}

Bytes clientListRequest()
{
    return adminHeader(MT_ADMENTRY, 0);
}

Bytes callHomeReadRequest()
{
    Bytes record = adminHeader(MT_ADMCALLHOME, 0, kCallHomeSize);
    writeInt16(record, 4, 1);
    return record;
}

Bytes callHomeUpdateRequest(const AdminCallHome& settings)
{
    Bytes record = adminHeader(MT_ADMCALLHOME, 1, kCallHomeSize);
    writeInt16(record, 4, 0);
    writeInt16(record, 6, settings.Enabled ? 1 : 0);
    // Recipients beyond the eighth are dropped, which keeps the writes below within the record.
    const size_t count = std::min(settings.Recipients.size(), kCallHomeRecipients);
    writeInt16(record, 8, int16_t(count));
    writeText(record, {10, 128}, settings.MailServer);
    writeText(record, {138, 128}, settings.MailUser);
    for (size_t i = 0; i < count; ++i)
        writeText(record, {266 + 128 * i, 128}, settings.Recipients[i]);
    return record;
}

Bytes qnListRequest()
{
    return {MT_QNLIST, 0, 0, 0};
}

Bytes signonRequest(std::string_view account, std::string_view password, std::string_view qnName)
{
    Bytes record(kSignonSize, 0);
    record[0] = MT_SIGNON;
    // Each text keeps its terminating NUL inside its field.
    writeText(record, {4, kSignonAccountWidth - 1}, account);
    // Starts at 17 because the account field takes 13 bytes from 4; this one ends at 50, where the
    // operation byte follows.
    writeText(record, {17, kSignonPasswordWidth - 1}, password);
    record[50] = SO_SIGNON;
    writeText(record, {51, kSignonQNNameWidth - 1}, qnName);
    return record;
}

} // namespace hgadmin
