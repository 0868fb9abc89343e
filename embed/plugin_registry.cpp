/*
 * Owns plugin objects per registrar and registrars per registry, with each key taken once.
 * registrarForPlugin creates a registrar bound to the registry's messenger and records it by key.
 * A registrar stores the plugins handed to it and, for a delegate, installs a channel handler that
 * forwards each call to the plugin's virtual handleMethodCall.
 */
#include "embed/plugin_registry.h"

#include "embed/method_channel.h"
#include "embed/method_reply.h"

namespace embed {

Plugin::~Plugin() = default;

void Plugin::handleMethodCall(const MethodCall&, MethodReply result) { result.notImplemented(); }

PluginRegistrar::PluginRegistrar(const QString& key, BinaryMessenger* messenger)
    : key_(key), messenger_(messenger) {}

// Popping from the back destroys plugins newest first, an order the vector's own destructor does
// not guarantee.
PluginRegistrar::~PluginRegistrar() {
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) plugins_.push_back(std::move(plugin));
}

void PluginRegistrar::addMethodCallDelegate(std::unique_ptr<Plugin> plugin,
                                            const MethodChannel& channel) {
  // A null plugin returns before the channel is touched, so any handler already on that channel
  // stays.
  if (!plugin) return;
  // The registrar outlives every call the messenger can still deliver, so the raw pointer holds.
  Plugin* delegate = plugin.get();
  plugins_.push_back(std::move(plugin));
  channel.setMethodCallHandler(
      [delegate](const MethodCall& call, MethodReply result) {
        delegate->handleMethodCall(call, std::move(result));
      });
}

PluginRegistry::PluginRegistry(BinaryMessenger* platformMessenger)
    : messenger_(platformMessenger) {}

PluginRegistry::~PluginRegistry() {
  while (!registrars_.empty()) registrars_.pop_back();
}

PluginRegistrar* PluginRegistry::registrarForPlugin(const QString& key) {
  if (byKey_.contains(key)) {
    qCritical("embed: plugin key \"%s\" was already registered on this engine; refused",
              qUtf8Printable(key));
    return nullptr;
  }
  registrars_.push_back(std::unique_ptr<PluginRegistrar>(new PluginRegistrar(key, messenger_)));
  byKey_.insert(key, registrars_.back().get());
  return registrars_.back().get();
}

bool PluginRegistry::hasPlugin(const QString& key) const { return byKey_.contains(key); }

}  // namespace embed
