#pragma once
// The one-shot answer a method-call handler receives with each call ("result"): answer it
// exactly once with success(), error() or notImplemented(). Copies share one answer; a second
// answer is ignored with a warning. If every copy is dropped unanswered, the caller gets the
// error "no_reply", so no caller waits forever on a forgetful handler.

#include <memory>

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace embed {

class BinaryResponder;
class StandardMethodCodec;

class MethodReply {
 public:
  MethodReply(BinaryResponder responder, const StandardMethodCodec& codec, const QString& channel,
              const QString& method);

  // A value the codec cannot carry turns into the error "bad_result" for the caller.
  void success(const QVariant& value = {}) const;
  void error(const QString& code, const QString& message = {}, const QVariant& details = {}) const;
  void notImplemented() const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace embed
