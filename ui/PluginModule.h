// A plug-in module loaded at run time. Modules are loaded with RTLD_NODELETE: releasing the handle never unmaps
// the code, because widgets, metaobjects, handlers and posted events that the module made may outlive the
// handle. Each module is loaded with its own symbols (RTLD_LOCAL) and exports only its entry (see
// PluginExport.h and helmgate_add_plugin in ui/Plugin.cmake).
//
// Threading: load and look up in any thread; the module's entry is the caller's business.
#pragma once

#include "ui/Export.h"

#include "platform/Result.h"

#include <string>

namespace ui {

class HG_UI_EXPORT PluginModule
{
public:
    //! Loads the module file; the error text is the loader's.
    static platform::Result<PluginModule> load(const std::string& path);

    PluginModule(PluginModule&& other) noexcept;
    PluginModule& operator=(PluginModule&& other) noexcept;
    ~PluginModule(); //!< releases the handle; the code stays

    //! The address of an exported symbol, nullptr when the module has none of that name.
    void* symbol(const char* name) const;
    template <typename Function> Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(symbol(name));
    }

private:
    explicit PluginModule(void* handle) : m_handle(handle) {}

    void* m_handle = nullptr;
};

} // namespace ui
