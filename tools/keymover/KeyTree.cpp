/*
 * Each level creates its key, fills in the values and then recurses; a false result passes
 * straight up, leaving keys already made in place.
 */
#include "tools/keymover/KeyTree.h"

#include "tools/keymover/KeyStore.h"

namespace keymover {

namespace {

bool copyValues(KeyStore& store, std::string_view from, std::string_view to)
{
    for (const std::string& name : store.valueNames(from)) {
        const auto value = store.readValue(from, name);
        if (!value || !store.writeValue(to, name, *value))
            return false;
    }
    return true;
}

} // namespace

bool copyKeyTree(KeyStore& store, std::string_view from, std::string_view to)
{
    if (!store.createKey(to) || !copyValues(store, from, to))
        return false;
    // Listed after `to` exists: copying A to A\B would find B here, then create A\B\B, and so on,
    // so callers must rule that out.
    for (const std::string& name : store.subkeyNames(from)) {
        if (!copyKeyTree(store, platform::joinKey(from, name), platform::joinKey(to, name)))
            return false;
    }
    return true;
}

} // namespace keymover
