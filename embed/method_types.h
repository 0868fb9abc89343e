#pragma once
// The values that travel over a method channel: a call, an error, and what the caller gets back.
// Plain value types; copies are cheap (Qt implicit sharing).

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace embed {

// A call on a method channel: the method's name and its arguments (any codec value).
struct MethodCall {
  QString method;
  QVariant arguments;
};

// An error answer: a short machine-readable code, a human-readable message and optional details.
struct MethodError {
  QString code;
  QString message;
  QVariant details;
};

// Error codes the channel layer itself produces, so callers can tell them from a handler's own.
namespace error_codes {
inline constexpr char kNoReply[] = "no_reply";            // the handler dropped the call unanswered
inline constexpr char kBadMessage[] = "bad_message";      // bytes that do not decode
inline constexpr char kBadArguments[] = "bad_arguments";  // a value the codec cannot carry
inline constexpr char kBadResult[] = "bad_result";        // an answer the codec cannot carry
inline constexpr char kNotImplemented[] = "not_implemented";
inline constexpr char kNoActiveStream[] = "no_active_stream";
}  // namespace error_codes

// What the calling side receives for one call: a success value, an error, or "not implemented".
// "Not implemented" covers both a handler that does not know the method and a channel that has
// no handler at all (a plugin that is not registered); isMissingHandler() tells the two apart.
class MethodResult {
 public:
  enum class Kind { Success, Error, NotImplemented };

  static MethodResult success(const QVariant& value);
  static MethodResult failure(const MethodError& error);
  static MethodResult notImplemented(bool missingHandler = false);

  Kind kind() const { return kind_; }
  bool isSuccess() const { return kind_ == Kind::Success; }
  bool isError() const { return kind_ == Kind::Error; }
  bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }
  bool isMissingHandler() const { return missingHandler_; }

  // The success value; null for the other kinds.
  const QVariant& value() const { return value_; }
  // The error; empty for the other kinds.
  const MethodError& error() const { return error_; }

  // One line for logs: the kind and, for errors, code and message.
  QString describe() const;

 private:
  Kind kind_ = Kind::NotImplemented;
  bool missingHandler_ = false;
  QVariant value_;
  MethodError error_;
};

}  // namespace embed
