// One row of the main form's device list: a storage device as the pushed device-status document describes it.
#pragma once

#include <string>

namespace arkadmin {

struct DeviceRow
{
    std::string device; //!< the device id ("L01" a library, "L01D01" one of its drives)
    std::string status;
    std::string mode;
    std::string media;
    bool operator==(const DeviceRow&) const = default;
};

} // namespace arkadmin
