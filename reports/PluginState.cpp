/*
 * Builds the one shared PluginState on the first call and returns that same object afterwards.
 */
#include "reports/PluginState.h"

namespace arkeo {

PluginState& pluginState()
{
    static PluginState s_state;
    return s_state;
}

} // namespace arkeo
