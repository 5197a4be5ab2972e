// A second process for the registry tests: it opens the same database and reads or writes through it.
//   RegistryPeer <database> check <key> <name> <expected text>   exit 0 when the value reads as expected
//   RegistryPeer <database> write <key> <name> <text>
//   RegistryPeer <database> fill <key> <count>                    writes values V0 .. V<count-1>
#include "platform/Registry.h"

#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    platform::Registry registry(argv[1]);
    const std::string_view command = argv[2];
    if (command == "check" && argc == 6) {
        auto text = registry.readString(argv[3], argv[4]);
        return text.ok() && *text == argv[5] ? 0 : 1;
    }
    if (command == "write" && argc == 6)
        return registry.writeString(argv[3], argv[4], argv[5]) ? 0 : 1;
    if (command == "fill") {
        const int count = std::atoi(argv[4]);
        for (int index = 0; index < count; ++index)
            if (!registry.writeDword(argv[3], "V" + std::to_string(index), uint32_t(index)))
                return 1;
        return 0;
    }
    return 2;
}
