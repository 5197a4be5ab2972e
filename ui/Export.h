// Symbol visibility of the ui library. Plug-ins are compiled with hidden visibility; the classes and functions
// they use from this shared library must therefore say that they come from outside.
#pragma once

#define HG_UI_EXPORT __attribute__((visibility("default")))
