// For the sources of a plug-in module (built with helmgate_add_plugin, ui/Plugin.cmake).
//
// HG_PLUGIN_EXPORT marks the module's one export, its entry:
//     HG_PLUGIN_EXPORT void RunDLL(QWidget* parent, THGInterface*& intf);
// Everything else of a module is hidden. Put the module's own code into `namespace HG_PLUGIN_NAMESPACE`, which
// the build sets to a name of the module's own, so that two modules built from the same sources (or defining
// classes of the same name) never share a Qt type name.
#pragma once

#define HG_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef HG_PLUGIN_NAMESPACE
#error "HG_PLUGIN_NAMESPACE is set by helmgate_add_plugin; build plug-in sources with it"
#endif
