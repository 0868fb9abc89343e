#include "embed/engine.h"

#include "embed/binary_messenger.h"
#include "embed/plugin_registry.h"

namespace embed {

Engine::Engine()
    : platform_(std::make_unique<BinaryMessenger>()),
      app_(std::make_unique<BinaryMessenger>()),
      registry_(std::make_unique<PluginRegistry>(platform_.get())) {
  BinaryMessenger::link(*platform_, *app_);
}

Engine::~Engine() {
  // Handlers point into plugins; drop them before the plugins go.
  platform_->clearAllMessageHandlers();
  registry_.reset();
  app_.reset();
  platform_.reset();
}

}  // namespace embed
