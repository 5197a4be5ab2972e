// Copying one key's tree to another name: the key's values (the default value, named "", included), each with its
// name, type and bytes, then its subkeys the same way, depth first.
#pragma once

#include <string_view>

namespace keymover {

class KeyStore;

//! Creates `to` (with any missing keys above it) and copies `from`'s values and subkeys into it. False on the
//! first registry failure; the caller runs it inside a transaction so that a failure leaves nothing behind.
bool copyKeyTree(KeyStore& store, std::string_view from, std::string_view to);

} // namespace keymover
