// The counters of a simulated site's monitor output that move: after each monitor command every field of the
// fixture's [monitor-step] section adds its amount to the [monitor] field of the same name, so that consecutive
// monitor documents differ as a working storage manager's do.
#pragma once

namespace qnsim {

class SiteModel;

//! Adds each [monitor-step] amount to its [monitor] counter (absent counters start at 0). A counter keeps the
//! unit that follows its digits ("1,024KB" stepped by 10 gives "1034KB"); an amount that is no whole number
//! moves nothing.
void stepMonitorCounters(SiteModel& model);

} // namespace qnsim
