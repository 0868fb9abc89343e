/*
 * Builds MethodResult values through three factories, each setting the kind and only the field
 * that kind uses, and renders a result as one log line.
 */
#include "embed/method_types.h"

namespace embed {

MethodResult MethodResult::success(const QVariant& value) {
  MethodResult r;
  r.kind_ = Kind::Success;
  r.value_ = value;
  return r;
}

MethodResult MethodResult::failure(const MethodError& error) {
  MethodResult r;
  r.kind_ = Kind::Error;
  r.error_ = error;
  return r;
}

MethodResult MethodResult::notImplemented(bool missingHandler) {
  MethodResult r;
  r.kind_ = Kind::NotImplemented;
  r.missingHandler_ = missingHandler;
  return r;
}

QString MethodResult::describe() const {
  switch (kind_) {
    case Kind::Success:
      return QStringLiteral("success");
    case Kind::Error:
      return QStringLiteral("error %1: %2").arg(error_.code, error_.message);
    case Kind::NotImplemented:
      // missingHandler_ matters only here and in isMissingHandler(); success and failure leave it
      // false.
      return missingHandler_ ? QStringLiteral("no handler on the channel")
                             : QStringLiteral("not implemented");
  }
  return {};
}

}  // namespace embed
