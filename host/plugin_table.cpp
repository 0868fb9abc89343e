#include "host/plugin_table.h"

#include "host/fanout_plugin.h"

#include "embed/plugin_registry.h"

#ifdef TESSALY_HAVE_BRINDLE
#include "plugin/brindle_plugin.h"
#endif

#include <QStringList>

namespace tessaly::host {

const std::vector<PluginEntry>& pluginTable()
{
    static const std::vector<PluginEntry> table{
        // Audio player: comes with the sound and video managers (libVLC).
        {"audio_player", nullptr},
        // Video player on libVLC: comes with the video window.
        {"video_player", nullptr},
        // File selector: comes with the first screen that picks files.
        {"file_selector", nullptr},
#ifdef TESSALY_HAVE_BRINDLE
        {BrindlePlugin::kRegistrarKey, &BrindlePlugin::registerWith},
#else
        {"BrindlePlugin", nullptr}, // the futures-login library is not part of this build
#endif
        {"fanout", &FanoutPlugin::registerWith},
        // The application reaches the standard directories directly in its own process (Global, QStandardPaths).
        {"standard_directories", nullptr},
        // The application reaches the preferences store (UserDefault) directly in its own process.
        {"preferences_store", nullptr},
        // SQLite database: comes with the disk cache of downloaded images.
        {"database", nullptr},
        // URL launcher: comes with the links of the settings and customer-service pages.
        {"url_launcher", nullptr},
        // Window-frame control: comes with the caption bar of the main window.
        {"window_frame", nullptr},
    };
    return table;
}

QStringList registerPlugins(embed::PluginRegistry* registry)
{
    QStringList registered;
    if (!registry)
        return registered;
    for (const PluginEntry& entry : pluginTable()) {
        if (!entry.registerWith)
            continue;
        const QString key = QString::fromLatin1(entry.key);
        if (embed::PluginRegistrar* registrar = registry->registrarForPlugin(key)) {
            entry.registerWith(registrar);
            registered << key;
        }
    }
    return registered;
}

} // namespace tessaly::host
