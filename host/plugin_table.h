#pragma once
// The plugins every window's engine gets, in their fixed order. Each entry obtains the
// registrar of its key from the engine's registry and hands it to the plugin's registerWith.

#include <QString>
#include <vector>

namespace embed {
class PluginRegistrar;
class PluginRegistry;
}

namespace tessaly::host {

struct PluginEntry {
    const char* key;
    // Null while the plugin's platform side does not exist yet; the entry keeps its place.
    void (*registerWith)(embed::PluginRegistrar* registrar);
};

const std::vector<PluginEntry>& pluginTable();
// Registers the table's plugins with registry, in order; returns the keys registered.
QStringList registerPlugins(embed::PluginRegistry* registry);

} // namespace tessaly::host
