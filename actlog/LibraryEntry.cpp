// The shared library's own translation unit; everything it exports comes from actlog2_core (see actlog2.map).
// It holds the version record in the form the console server's file-version reader looks for.
#include "actlog/actlog2.h"

namespace {

[[gnu::used]] const char s_versionRecord[] =
    "HGVERSIONINFO\\StringFileInfo\\040904E4\\FileVersion=" HELMGATE_FILE_VERSION;

} // namespace
