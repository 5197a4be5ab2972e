/*
 * Wraps a dlopen() handle in a move-only owner that looks up symbols and closes the handle once.
 */
#include "ui/PluginModule.h"

#include <dlfcn.h>
#include <utility>

namespace ui {

platform::Result<PluginModule> PluginModule::load(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror() clears the message as it returns it, so it is called once and the result kept.
        const char* reason = ::dlerror();
        return platform::Error{0, reason ? reason : "cannot load " + path};
    }
    return PluginModule(handle);
}

PluginModule::PluginModule(PluginModule&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is released before the other's is taken over, leaving the source
        // empty.
        if (m_handle)
            ::dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

PluginModule::~PluginModule()
{
    if (m_handle)
        ::dlclose(m_handle);
}

void* PluginModule::symbol(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace ui
