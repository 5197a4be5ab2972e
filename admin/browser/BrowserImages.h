// The browser's pictures: node and row pictures by index (0 to 27) in a small (16 px) and a large (32 px) list,
// and the device pictures of the hardware diagram (122 by 100 px). Drawn here, not loaded.
#pragma once

#include "ui/ListView.h"

namespace arkadmin {

inline constexpr int kBrowserImageCount = 28;

//! The node and row pictures at that size (16 or 32).
ui::TImageList makeBrowserImages(int size);
//! The device pictures of the diagram.
ui::TImageList makeDeviceImages();

} // namespace arkadmin
