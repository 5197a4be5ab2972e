// The replies of the browser's actions on database objects, by the kind of the request they answer.
#include "admin/browser/Base.h"

namespace arkadmin {

// Passes a reply to its handler by ReqKind, which must still hold the kind of the request that
// this message answers. Kinds with the same follow-up share a handler, such as 12, 60 and 72.
// Kinds 53 and 54 are the column requests sent by RequestTableColumns. A kind without a case is
// dropped silently.
void TfrmBase::DatabaseActionReply(std::span<const uint8_t> message)
{
    switch (ReqKind) {
    case 12:
    case 60:
    case 72:
        PrivilegeChanged(message);
        break;
    case 21:
    case 22:
        SyncStepDone(message);
        break;
    case 33:
    case 50:
    case 56:
    case 64:
    case 70:
        ObjectDropped(message);
        break;
    case 47:
        SegmentValidityChanged(message);
        break;
    case 54:
        ParseTableDDL(message);
        break;
    case 32:
        ParseIndexDDL(message);
        break;
    case 37:
        ParseCatalogTableExport(message);
        break;
    case 62:
        ParseRangeIndexIDs(message);
        break;
    case 53:
        ParseCopyTableColumns(message);
        break;
    case 52:
        ParseCopyTableCreated(message);
        break;
    case 30:
        ParseCopyIndexColumns(message);
        break;
    case 31:
        ParseCopyIndexCreated(message);
        break;
    default:
        break;
    }
}

} // namespace arkadmin
