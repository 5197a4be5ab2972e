// An arbitrary relational-database reply: its error report and the box and log texts made of it.
#include "admin/frame/DatabaseError.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    if (const std::optional<arkadmin::DatabaseError> error = arkadmin::readDatabaseError(bytes)) {
        (void)arkadmin::databaseErrorBoxText(*error);
        (void)arkadmin::databaseErrorLogLine(*error);
    }
    return 0;
}
