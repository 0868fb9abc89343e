#pragma once
// The futures-login plugin: serves the method channel "brindle" of one engine. It answers
// "getPlatformVersion" with the system's name and version and "getCollectInfo" with the
// terminal information the futures login forwards to the trade gateway (an empty block here);
// every other method is not implemented. Holds no state; the registrar owns each instance.

#include <QtCore/QString>

#include "embed/plugin_registry.h"

class BrindlePlugin : public embed::Plugin {
 public:
  static constexpr char kRegistrarKey[] = "BrindlePlugin";
  static constexpr char kChannelName[] = "brindle";

  // Registers a new instance as the handler of "brindle" on the registrar's messenger, once per
  // engine. A null registrar (its key was already taken on this engine) is logged and ignored.
  static void registerWith(embed::PluginRegistrar* registrar);

  // Answers each call before returning; the arguments are never read.
  void handleMethodCall(const embed::MethodCall& call, embed::MethodReply result) override;

  // "Linux " followed by `osVersion`; the blank stays even when the version text is empty.
  static QString platformVersionText(const QString& osVersion);
};
