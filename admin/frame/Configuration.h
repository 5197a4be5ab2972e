// Which build of the administration plug-in an instance runs: the current one (libarkadmin.so) or the older one
// (libreladmin.so) for storage managers whose relational manager is older than 2.3. Each module's RunDLL names its
// own in the instance's PluginEnvironment; code that differs between the two asks the instance's main form
// (TfrmMain::OlderBuild). Both modules link the same units, so the switch is per instance, never per process.
#pragma once

namespace arkadmin {

enum class Configuration
{
    Current, //!< libarkadmin.so: XML replies, the full start-up chain
    Older,   //!< libreladmin.so: plain-text replies, no XML check, retention or replication steps
};

} // namespace arkadmin
