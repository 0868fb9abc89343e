#pragma once
// A named method channel on one messenger end: calls with a method name and codec-encoded
// arguments, answered asynchronously with a success value, an error or "not implemented".
// A channel object is a light handle (name, end, codec): copy it freely; a handler set through
// it stays on the messenger after the handle is gone. A handle must not outlive its messenger.

#include <functional>

#include <QtCore/QString>

#include "embed/method_reply.h"
#include "embed/method_types.h"
#include "embed/standard_method_codec.h"

class QObject;
class QVariant;

namespace embed {

class BinaryMessenger;

using MethodResultCallback = std::function<void(const MethodResult& result)>;
using MethodCallHandler = std::function<void(const MethodCall& call, MethodReply result)>;

class MethodChannel {
 public:
  MethodChannel(const QString& name, BinaryMessenger* messenger,
                const StandardMethodCodec& codec = StandardMethodCodec());

  const QString& name() const { return name_; }
  BinaryMessenger* messenger() const { return messenger_; }

  // Calls `method` on the other end. `callback` runs later on this thread, exactly once, unless
  // `context` is given and destroyed first. No handler on the channel answers "not implemented"
  // with isMissingHandler(); arguments the codec cannot carry answer "bad_arguments".
  void invokeMethod(const QString& method, const QVariant& arguments,
                    MethodResultCallback callback = {}, QObject* context = nullptr) const;

  // Handles calls arriving from the other end; an empty handler clears the channel.
  void setMethodCallHandler(MethodCallHandler handler) const;

 private:
  QString name_;
  BinaryMessenger* messenger_;
  StandardMethodCodec codec_;
};

}  // namespace embed
