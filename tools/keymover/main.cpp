// keymover: copies or moves a key of the installation's registry, with all its values and subkeys, to another
// name below "Software\Quorvane\". Messages go to standard output; the exit code tells the outcome (KeyMover.h).
#include "tools/keymover/KeyMover.h"
#include "tools/keymover/KeyStore.h"

#include "platform/Registry.h"

#include <iostream>

int main(int argc, char** argv)
{
    keymover::RegistryKeyStore store(platform::Registry::machine());
    const int code = keymover::runKeyMover(std::vector<std::string>(argv + 1, argv + argc), store, std::cout);
    std::cout.flush();
    return code;
}
