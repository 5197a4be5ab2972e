// What a listed or typed value must hold to go into a storage-manager command line the browser builds: bare (as
// a word of the line) or inside double quotes. The storage layer's line builder keeps the same rules for the
// dialogs; the browser, a layer below it, checks its own lines here.
//
// Threading: any.
#pragma once

#include <QString>

namespace arkadmin {

//! Not empty, and no '"', '~', control character, blank, '/' or '!'.
bool bareValue(const QString& value);
//! Not empty, and no '"', '~' or control character.
bool quotableValue(const QString& value);

} // namespace arkadmin
