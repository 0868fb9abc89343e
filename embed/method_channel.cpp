/*
 * Turns method calls into messenger traffic and back. invokeMethod encodes the name and arguments,
 * sends them on the channel's name and maps the messenger's reply status to a MethodResult for the
 * callback. setMethodCallHandler installs a message handler on the same name that decodes each
 * call and hands the handler a MethodReply bound to the messenger's responder. The lambdas hold
 * their own copies of the codec and name, so they never touch the MethodChannel object after it
 * returns.
 */
#include "embed/method_channel.h"

#include <QtCore/QVariant>

#include "embed/binary_messenger.h"

namespace embed {

MethodChannel::MethodChannel(const QString& name, BinaryMessenger* messenger,
                             const StandardMethodCodec& codec)
    : name_(name), messenger_(messenger), codec_(codec) {
  Q_ASSERT(messenger_);
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 MethodResultCallback callback, QObject* context) const {
  QString why;
  const std::optional<QByteArray> message = codec_.encodeMethodCall({method, arguments}, &why);
  if (!message) {
    qWarning("embed: arguments of \"%s\" on channel \"%s\" cannot be encoded: %s",
             qUtf8Printable(method), qUtf8Printable(name_), qUtf8Printable(why));
    if (callback) {
      const MethodResult failed =
          MethodResult::failure({QString::fromLatin1(error_codes::kBadArguments), why, {}});
      // The failure goes through deliverLater rather than a direct call, so the callback still
      // runs after invokeMethod has returned, as it does for an answered call.
      messenger_->deliverLater([callback, failed] { callback(failed); }, context);
    }
    return;
  }
  BinaryReplyCallback onReply;
  if (callback) {
    onReply = [callback, codec = codec_, method, channel = name_](const BinaryReply& reply) {
      switch (reply.status) {
        case BinaryReply::Status::Answered:
          // An empty answer decodes to "not implemented" with isMissingHandler() false, while the
          // NoHandler case below sets it to true.
          callback(codec.decodeEnvelope(reply.data));
          return;
        case BinaryReply::Status::NoHandler:
          callback(MethodResult::notImplemented(true));
          return;
        case BinaryReply::Status::Unanswered:
          callback(MethodResult::failure(
              {QString::fromLatin1(error_codes::kNoReply),
               QStringLiteral("\"%1\" on channel \"%2\" got no answer").arg(method, channel),
               {}}));
          return;
      }
    };
  }
  messenger_->send(name_, *message, std::move(onReply), context);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_->clearMessageHandler(name_);
    return;
  }
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler), codec = codec_, channel = name_](
                 const QByteArray& message, BinaryResponder responder) {
        QString why;
        const std::optional<MethodCall> call = codec.decodeMethodCall(message, &why);
        if (!call) {
          qWarning("embed: undecodable call on channel \"%s\": %s", qUtf8Printable(channel),
                   qUtf8Printable(why));
          // The method name is not known here, so the reply is built with an empty one, which only
          // shows up in its warnings.
          MethodReply(std::move(responder), codec, channel, QString())
              .error(QString::fromLatin1(error_codes::kBadMessage), why);
          return;
        }
        handler(*call, MethodReply(std::move(responder), codec, channel, call->method));
      });
}

}  // namespace embed
