#pragma once
// Turns channel values (QVariant) into bytes and back, and frames method calls and their answers.
// Stateless; copy freely. Decoding never trusts its input: any malformed, truncated, oversized
// or over-deep message yields an error instead of a value.
//
// Values: null, bool, 32- and 64-bit integers, double, text (UTF-8), bytes (QByteArray),
// lists (QVariantList, QStringList) and maps with text keys (QVariantMap; QVariantHash is
// accepted and comes back as a QVariantMap), nested up to kMaxDepth levels.
// An int goes out and comes back as an int; qint64, long and uint come back as qint64.
//
// Answers: a success envelope (value), an error envelope (code, message, details), and the
// empty reply, which means "not implemented".

#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "embed/method_types.h"

class QVariant;

namespace embed {

class StandardMethodCodec {
 public:
  static constexpr int kMaxDepth = 64;

  std::optional<QByteArray> encodeMessage(const QVariant& value, QString* error = nullptr) const;
  std::optional<QVariant> decodeMessage(const QByteArray& bytes, QString* error = nullptr) const;

  std::optional<QByteArray> encodeMethodCall(const MethodCall& call, QString* error = nullptr) const;
  std::optional<MethodCall> decodeMethodCall(const QByteArray& bytes, QString* error = nullptr) const;

  std::optional<QByteArray> encodeSuccessEnvelope(const QVariant& value,
                                                  QString* error = nullptr) const;
  std::optional<QByteArray> encodeErrorEnvelope(const MethodError& methodError,
                                                QString* error = nullptr) const;
  QByteArray encodeNotImplemented() const { return {}; }

  // Empty bytes give "not implemented"; undecodable bytes give an error with code "bad_message".
  MethodResult decodeEnvelope(const QByteArray& bytes) const;
};

}  // namespace embed
