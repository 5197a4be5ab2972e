// The shared library's own translation unit; everything it exports comes from actlog2_core (see actlog2.map).
#include "actlog/actlog2.h"
