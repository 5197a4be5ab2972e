// The product picture that the reports print in their title bands, drawn in code so that no image file has to
// travel with the programs.
//
// Threading: any thread (it paints on an image only).
#pragma once

#include "ui/Export.h"

#include <QImage>

namespace ui::report {

//! Three stacked storage discs on a blue tile, square, at print resolution for about half an inch.
HG_UI_EXPORT QImage reportPicture();

} // namespace ui::report
