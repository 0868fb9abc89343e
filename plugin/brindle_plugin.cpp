/*
 * Registers a method-call handler on the channel named by kChannelName and answers two calls. One
 * returns "Linux " followed by the kernel version, and the other returns an empty byte block for
 * collected information; any other method is answered as not implemented.
 */
#include "plugin/brindle_plugin.h"

#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QSysInfo>

#include "embed/method_channel.h"
#include "embed/method_reply.h"
#include "embed/method_types.h"

void BrindlePlugin::registerWith(embed::PluginRegistrar* registrar) {
  // Without a registrar there is no messenger to bind the channel to, so the call logs and
  // returns.
  if (!registrar) {
    qCritical("brindle: no registrar for \"%s\"; the plugin is not registered", kRegistrarKey);
    return;
  }
  const embed::MethodChannel channel(QString::fromLatin1(kChannelName), registrar->messenger());
  registrar->addMethodCallDelegate(std::make_unique<BrindlePlugin>(), channel);
}

void BrindlePlugin::handleMethodCall(const embed::MethodCall& call, embed::MethodReply result) {
  if (call.method == QLatin1String("getPlatformVersion")) {
    result.success(platformVersionText(QSysInfo::kernelVersion()));
  } else if (call.method == QLatin1String("getCollectInfo")) {
    // This terminal collects nothing: the login carries a block of length 0.
    result.success(QByteArray(""));
  } else {
    result.notImplemented();
  }
}

QString BrindlePlugin::platformVersionText(const QString& osVersion) {
  return QStringLiteral("Linux ") + osVersion;
}
