/*
 * Keeps the single answer to one incoming call in a State shared by every MethodReply copy.
 * success(), error() and notImplemented() each claim that answer first and then encode a reply for
 * the responder. When the last copy goes away unanswered, the State's destructor answers with
 * "no_reply" itself. A second answer after a claim is only logged.
 */
#include "embed/method_reply.h"

#include "embed/binary_messenger.h"
#include "embed/standard_method_codec.h"

namespace embed {

struct MethodReply::State {
  BinaryResponder responder;
  StandardMethodCodec codec;
  QString channel;
  QString method;
  bool answered = false;

  State(BinaryResponder r, const StandardMethodCodec& c, const QString& ch, const QString& m)
      : responder(std::move(r)), codec(c), channel(ch), method(m) {}

  // Runs when the last MethodReply copy is released; the answered flag decides whether the caller
  // still needs an answer.
  ~State() {
    if (answered) return;
    qWarning("embed: \"%s\" on channel \"%s\" was dropped without an answer",
             qUtf8Printable(method), qUtf8Printable(channel));
    sendError({QString::fromLatin1(error_codes::kNoReply),
               QStringLiteral("the handler of \"%1\" gave no answer").arg(method), {}});
  }

  bool claim() {
    if (answered) {
      qWarning("embed: a second answer to \"%s\" on channel \"%s\" was ignored",
               qUtf8Printable(method), qUtf8Printable(channel));
      return false;
    }
    answered = true;
    return true;
  }

  void sendError(const MethodError& error) {
    QString why;
    std::optional<QByteArray> bytes = codec.encodeErrorEnvelope(error, &why);
    if (!bytes) {
      // The details were the trouble; the code and message still reach the caller.
      bytes = codec.encodeErrorEnvelope(
          {error.code, error.message + QStringLiteral(" (details dropped: %1)").arg(why), {}});
    }
    // If even the stripped envelope fails to encode, an empty message is sent, so the responder is
    // still given a reply.
    responder.reply(bytes.value_or(QByteArray()));
  }
};

MethodReply::MethodReply(BinaryResponder responder, const StandardMethodCodec& codec,
                         const QString& channel, const QString& method)
    : state_(std::make_shared<State>(std::move(responder), codec, channel, method)) {}

void MethodReply::success(const QVariant& value) const {
  // Claiming comes before encoding, so a value that fails to encode still counts as the answer. It
  // becomes "bad_result" below rather than staying open for another try.
  if (!state_->claim()) return;
  QString why;
  if (std::optional<QByteArray> bytes = state_->codec.encodeSuccessEnvelope(value, &why)) {
    state_->responder.reply(*bytes);
    return;
  }
  qWarning("embed: answer to \"%s\" cannot be encoded: %s", qUtf8Printable(state_->method),
           qUtf8Printable(why));
  state_->sendError({QString::fromLatin1(error_codes::kBadResult), why, {}});
}

void MethodReply::error(const QString& code, const QString& message, const QVariant& details) const {
  if (!state_->claim()) return;
  state_->sendError({code, message, details});
}

void MethodReply::notImplemented() const {
  if (!state_->claim()) return;
  state_->responder.reply(state_->codec.encodeNotImplemented());
}

bool MethodReply::answered() const { return state_->answered; }

}  // namespace embed
