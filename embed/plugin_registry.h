#pragma once
// How platform-side plugins join an engine. The registry hands out one registrar per plugin key;
// a registrar gives the plugin the engine's platform messenger end and keeps the plugin objects
// registered with it alive for as long as the engine lives. Owned by embed::Engine.
//
// A key is handed out once: asking again logs an error and returns nullptr, so a plugin
// registered twice on one engine is caught instead of silently answering twice.

#include <memory>
#include <vector>

#include <QtCore/QHash>
#include <QtCore/QString>

namespace embed {

class BinaryMessenger;
class MethodChannel;
class MethodReply;
struct MethodCall;

// Base of a platform-side plugin object; handleMethodCall serves the channel it is the delegate
// of. The default answers "not implemented".
class Plugin {
 public:
  virtual ~Plugin();
  virtual void handleMethodCall(const MethodCall& call, MethodReply result);
};

class PluginRegistrar {
 public:
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;
  ~PluginRegistrar();

  const QString& key() const { return key_; }
  BinaryMessenger* messenger() const { return messenger_; }

  // Keeps `plugin` alive for the engine's lifetime.
  void addPlugin(std::unique_ptr<Plugin> plugin);
  // Keeps `plugin` alive and makes it the handler of calls on `channel`.
  void addMethodCallDelegate(std::unique_ptr<Plugin> plugin, const MethodChannel& channel);

 private:
  friend class PluginRegistry;
  PluginRegistrar(const QString& key, BinaryMessenger* messenger);

  QString key_;
  BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

class PluginRegistry {
 public:
  explicit PluginRegistry(BinaryMessenger* platformMessenger);
  ~PluginRegistry();
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The registrar for `key`, or nullptr (with an error in the log) when the key was taken.
  PluginRegistrar* registrarForPlugin(const QString& key);
  bool hasPlugin(const QString& key) const;

 private:
  BinaryMessenger* messenger_;
  // Registration order, so plugins are released in reverse order of their arrival.
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
  QHash<QString, PluginRegistrar*> byKey_;
};

}  // namespace embed
