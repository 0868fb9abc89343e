#pragma once
// The platform side of the multi-window channel ("fanout_linux" and its per-key event channels)
// for the one engine of this process. It serves the calls about this process's own window
// itself and hands everything that concerns other windows to the process's FanoutBackend.
// The host sets the process context before registering plugins; both outlive the engine.

#include <QSet>
#include <QString>

namespace embed {
class PluginRegistrar;
class BinaryMessenger;
}

namespace tessaly::host {

class FanoutBackend;
class HostWindow;

class FanoutPlugin {
public:
    static constexpr char kChannel[] = "fanout_linux";
    static constexpr char kEventPrefix[] = "fanout_linux/events/";

    static void setProcessContext(FanoutBackend* backend, HostWindow* window, QString resourceDir);
    static void registerWith(embed::PluginRegistrar* registrar);
};

} // namespace tessaly::host
