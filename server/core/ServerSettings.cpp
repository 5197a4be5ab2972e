/*
 * Keeps the lock and the settings as function-local statics, built on first use, so static
 * initialization order cannot matter.
 */
#include "server/core/ServerSettings.h"

namespace hgserver {

std::recursive_mutex& ConfigLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::string ConfigText::get() const
{
    // The returned copy is complete before the guard releases.
    std::lock_guard guard(ConfigLock());
    return m_text;
}

void ConfigText::set(std::string text)
{
    std::lock_guard guard(ConfigLock());
    m_text = std::move(text);
}

TServerSettings& ServerSettings()
{
    static TServerSettings settings;
    return settings;
}

} // namespace hgserver
