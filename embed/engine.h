#pragma once
// One window process's embedding: the two linked ends of its messenger and its plugin registry.
// The host makes one per window process and hands it to the application entry; the platform side
// (plugins, through the registry's registrars) uses messenger(), the application code uses
// appMessenger(). Everything of the embedding hangs off this object; nothing is global.
// Destroying the engine releases the plugins first, then the messenger ends.

#include <memory>

namespace embed {

class BinaryMessenger;
class PluginRegistry;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  BinaryMessenger* messenger() const { return platform_.get(); }
  BinaryMessenger* appMessenger() const { return app_.get(); }
  PluginRegistry* registry() const { return registry_.get(); }

 private:
  std::unique_ptr<BinaryMessenger> platform_;
  std::unique_ptr<BinaryMessenger> app_;
  std::unique_ptr<PluginRegistry> registry_;
};

}  // namespace embed
