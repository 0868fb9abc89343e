/*
 * Encodes QVariant values into a tagged byte format and decodes them back, checking every length
 * against the bytes left. Writer appends a tag byte per value plus its payload, recursing into
 * lists and maps up to kMaxDepth. Reader walks the same layout with a position and keeps the first
 * failure text together with its byte offset. The public methods build whole messages from these:
 * a bare value, a method call (the name as a string value, then the arguments), and success or
 * error envelopes led by an envelope tag byte. Decoders refuse trailing bytes, so one message
 * holds exactly one structure.
 */
#include "embed/standard_method_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <QtCore/QStringDecoder>
#include <QtCore/QVariant>
#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace embed {
namespace {

// Wire tags of one value. Sizes and counts are unsigned LEB128; fixed-width numbers little-endian.
enum Tag : quint8 {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInt32 = 3,
  kInt64 = 4,
  kDouble = 5,
  kString = 6,
  kBytes = 7,
  kList = 8,
  kMap = 9,
};

// This is the first byte of every answer, and decodeEnvelope tells the two shapes apart by it.
enum EnvelopeTag : quint8 { kSuccessEnvelope = 0, kErrorEnvelope = 1 };

// Sizes above this are refused on both sides; they could not have been sent whole anyway.
constexpr quint32 kMaxSize = std::numeric_limits<qint32>::max();

class Writer {
 public:
  QByteArray out;
  QString error;

  void byte(quint8 b) { out.append(char(b)); }

  // Seven bits go into each byte, low bits first, with the high bit set while more bytes follow.
  // For example, 300 is written as 0xAC 0x02, and 0 as a single 0x00 because the loop runs at
  // least once.
  void size(quint64 n) {
    do {
      quint8 b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      byte(b);
    } while (n);
  }

  template <typename T>
  void fixed(T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    // The wire is little-endian, so only big-endian hosts reverse the bytes copied out of the
    // value.
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) std::reverse(raw, raw + sizeof(T));
    out.append(raw, sizeof(T));
  }

  void text(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    size(quint64(utf8.size()));
    out.append(utf8);
  }

  bool value(const QVariant& v, int depth) {
    if (depth > StandardMethodCodec::kMaxDepth) {
      error = QStringLiteral("value nested deeper than %1 levels").arg(StandardMethodCodec::kMaxDepth);
      return false;
    }
    switch (v.metaType().id()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr:
        byte(kNull);
        return true;
      case QMetaType::Bool:
        byte(v.toBool() ? kTrue : kFalse);
        return true;
      // Every type up to 32 bits goes out as kInt32, and the receiving Reader turns it back into
      // an int, not the original type.
      case QMetaType::Int:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar:
        byte(kInt32);
        fixed<qint32>(qint32(v.toInt()));
        return true;
      // UInt joins the 64-bit group because values above 2147483647 would not fit the signed
      // 32-bit field. It comes back as qlonglong, so QVariant(uint(5)) decodes as qlonglong 5.
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
        byte(kInt64);
        fixed<qint64>(v.toLongLong());
        return true;
      case QMetaType::ULong:
      case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Only values up to 9223372036854775807 pass; a larger unsigned value fails the whole
        // encode rather than wrapping negative.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
          error = QStringLiteral("unsigned integer %1 does not fit in 64 signed bits").arg(u);
          return false;
        }
        byte(kInt64);
        fixed<qint64>(qint64(u));
        return true;
      }
      case QMetaType::Float:
      case QMetaType::Double:
        byte(kDouble);
        fixed<double>(v.toDouble());
        return true;
      case QMetaType::QString:
        byte(kString);
        text(v.toString());
        return true;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        byte(kBytes);
        size(quint64(b.size()));
        out.append(b);
        return true;
      }
      case QMetaType::QVariantList:
      // toList() turns a QStringList into a list of string values, so it decodes as a
      // QVariantList.
      case QMetaType::QStringList: {
        const QVariantList list = v.toList();
        byte(kList);
        size(quint64(list.size()));
        for (const QVariant& item : list)
          if (!value(item, depth + 1)) return false;
        return true;
      }
      case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        byte(kMap);
        size(quint64(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
          // Map keys are written as bare text without a tag, which Reader::value mirrors by
          // calling text() for each key.
          text(it.key());
          if (!value(it.value(), depth + 1)) return false;
        }
        return true;
      }
      case QMetaType::QVariantHash: {
        // Sorted on the way out so equal hashes give equal bytes.
        const QVariantHash hash = v.toHash();
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) sorted.insert(it.key(), it.value());
        return value(sorted, depth);
      }
      default:
        error = QStringLiteral("type %1 cannot be sent on a channel").arg(QString::fromLatin1(v.typeName()));
        return false;
    }
  }
};

class Reader {
 public:
  // The Reader holds a raw pointer into the QByteArray, so the array must outlive it; each decode
  // function keeps both in the same scope.
  explicit Reader(const QByteArray& in) : data_(in.constData()), size_(in.size()) {}

  QString error;

  bool atEnd() const { return pos_ == size_; }
  qsizetype remaining() const { return size_ - pos_; }

  bool fail(const QString& why) {
    // Only the first failure is kept: later calls return false without overwriting it, giving
    // texts like "message ends early at byte 5".
    if (error.isEmpty()) error = QStringLiteral("%1 at byte %2").arg(why).arg(pos_);
    return false;
  }

  bool byte(quint8* b) {
    if (remaining() < 1) return fail(QStringLiteral("message ends early"));
    *b = quint8(data_[pos_++]);
    return true;
  }

  bool size(quint32* n) {
    quint64 result = 0;
    // At most five bytes are read (shifts 0, 7, 14, 21, 28). A fifth byte that still carries the
    // continuation bit fails as too long, and a finished result above kMaxSize, 2147483647, fails
    // as too large.
    for (int shift = 0; shift < 35; shift += 7) {
      quint8 b = 0;
      if (!byte(&b)) return false;
      result |= quint64(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        if (result > kMaxSize) return fail(QStringLiteral("size too large"));
        *n = quint32(result);
        return true;
      }
    }
    return fail(QStringLiteral("size field too long"));
  }

  template <typename T>
  bool fixed(T* v) {
    if (remaining() < qsizetype(sizeof(T))) return fail(QStringLiteral("message ends early"));
    char raw[sizeof(T)];
    std::memcpy(raw, data_ + pos_, sizeof(T));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) std::reverse(raw, raw + sizeof(T));
    std::memcpy(v, raw, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  bool rawBlock(QByteArray* out) {
    quint32 n = 0;
    if (!size(&n)) return false;
    // The length is compared with the bytes left before copying, so a claimed length of 1000 with
    // 10 bytes remaining fails instead of reading past the end.
    if (qsizetype(n) > remaining()) return fail(QStringLiteral("block longer than the message"));
    *out = QByteArray(data_ + pos_, n);
    pos_ += n;
    return true;
  }

  bool text(QString* out) {
    QByteArray utf8;
    if (!rawBlock(&utf8)) return false;
    // A stateless decoder sees the whole block in one call, so hasError() covers every sequence in
    // it, including one cut off at the end.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder.decode(utf8);
    if (decoder.hasError()) return fail(QStringLiteral("text is not valid UTF-8"));
    return true;
  }

  bool value(QVariant* out, int depth) {
    if (depth > StandardMethodCodec::kMaxDepth) return fail(QStringLiteral("value nested too deep"));
    quint8 tag = 0;
    if (!byte(&tag)) return false;
    switch (tag) {
      case kNull:
        *out = QVariant();
        return true;
      case kFalse:
      case kTrue:
        *out = QVariant(tag == kTrue);
        return true;
      case kInt32: {
        qint32 v = 0;
        if (!fixed(&v)) return false;
        *out = QVariant(int(v));
        return true;
      }
      case kInt64: {
        qint64 v = 0;
        if (!fixed(&v)) return false;
        *out = QVariant(qlonglong(v));
        return true;
      }
      case kDouble: {
        double v = 0;
        if (!fixed(&v)) return false;
        *out = QVariant(v);
        return true;
      }
      case kString: {
        QString s;
        if (!text(&s)) return false;
        *out = QVariant(s);
        return true;
      }
      case kBytes: {
        QByteArray b;
        if (!rawBlock(&b)) return false;
        *out = QVariant(b);
        return true;
      }
      case kList: {
        quint32 n = 0;
        if (!size(&n)) return false;
        // Every item takes at least one byte: a count beyond the rest is a lie, not an allocation.
        if (qsizetype(n) > remaining()) return fail(QStringLiteral("list count beyond the message"));
        QVariantList list;
        list.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
          QVariant item;
          if (!value(&item, depth + 1)) return false;
          list.append(item);
        }
        *out = QVariant(list);
        return true;
      }
      case kMap: {
        quint32 n = 0;
        if (!size(&n)) return false;
        // Each entry needs at least a one-byte key length and a one-byte value tag, so n entries
        // need 2n bytes. A count of 6 with 11 bytes left therefore fails.
        if (qsizetype(n) > remaining() / 2) return fail(QStringLiteral("map count beyond the message"));
        QVariantMap map;
        for (quint32 i = 0; i < n; ++i) {
          QString key;
          if (!text(&key)) return false;
          // A repeated key is refused rather than letting the later value overwrite the earlier
          // one.
          if (map.contains(key)) return fail(QStringLiteral("duplicate map key"));
          QVariant item;
          if (!value(&item, depth + 1)) return false;
          map.insert(key, item);
        }
        *out = QVariant(map);
        return true;
      }
      default:
        return fail(QStringLiteral("unknown value tag %1").arg(tag));
    }
  }

 private:
  const char* data_;
  qsizetype size_;
  qsizetype pos_ = 0;
};

void setError(QString* out, const QString& text) {
  if (out) *out = text;
}

}  // namespace

std::optional<QByteArray> StandardMethodCodec::encodeMessage(const QVariant& value,
                                                             QString* error) const {
  Writer w;
  if (!w.value(value, 0)) {
    setError(error, w.error);
    return std::nullopt;
  }
  return w.out;
}

std::optional<QVariant> StandardMethodCodec::decodeMessage(const QByteArray& bytes,
                                                           QString* error) const {
  Reader r(bytes);
  QVariant v;
  if (!r.value(&v, 0)) {
    setError(error, r.error);
    return std::nullopt;
  }
  // r.error is still empty here because value() succeeded, so fail() records this message with the
  // offset of the first extra byte.
  if (!r.atEnd()) {
    r.fail(QStringLiteral("trailing bytes after the value"));
    setError(error, r.error);
    return std::nullopt;
  }
  return v;
}

std::optional<QByteArray> StandardMethodCodec::encodeMethodCall(const MethodCall& call,
                                                                QString* error) const {
  Writer w;
  // The name is written as a tagged string value, so decodeMethodCall can read it through the same
  // value() path and then check its type.
  w.byte(kString);
  w.text(call.method);
  if (!w.value(call.arguments, 0)) {
    setError(error, w.error);
    return std::nullopt;
  }
  return w.out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes,
                                                                QString* error) const {
  Reader r(bytes);
  QVariant method;
  MethodCall call;
  if (!r.value(&method, 0)) {
    setError(error, r.error);
    return std::nullopt;
  }
  // Any decoded type other than QString, including null, is refused as the method name.
  if (method.metaType().id() != QMetaType::QString) {
    setError(error, QStringLiteral("method name is not a text"));
    return std::nullopt;
  }
  call.method = method.toString();
  if (!r.value(&call.arguments, 0)) {
    setError(error, r.error);
    return std::nullopt;
  }
  if (!r.atEnd()) {
    setError(error, QStringLiteral("trailing bytes after the method call"));
    return std::nullopt;
  }
  return call;
}

std::optional<QByteArray> StandardMethodCodec::encodeSuccessEnvelope(const QVariant& value,
                                                                     QString* error) const {
  Writer w;
  w.byte(kSuccessEnvelope);
  if (!w.value(value, 0)) {
    setError(error, w.error);
    return std::nullopt;
  }
  return w.out;
}

std::optional<QByteArray> StandardMethodCodec::encodeErrorEnvelope(const MethodError& methodError,
                                                                   QString* error) const {
  Writer w;
  w.byte(kErrorEnvelope);
  w.byte(kString);
  w.text(methodError.code);
  // A null QString is sent as kNull and an empty but non-null one as an empty string; both read
  // back through toString() as an empty message.
  if (methodError.message.isNull()) {
    w.byte(kNull);
  } else {
    w.byte(kString);
    w.text(methodError.message);
  }
  if (!w.value(methodError.details, 0)) {
    setError(error, w.error);
    return std::nullopt;
  }
  return w.out;
}

MethodResult StandardMethodCodec::decodeEnvelope(const QByteArray& bytes) const {
  // An empty answer is not an envelope: it decodes to plain "not implemented" with
  // isMissingHandler() false.
  if (bytes.isEmpty()) return MethodResult::notImplemented();
  Reader r(bytes);
  quint8 tag = 0;
  r.byte(&tag);
  // This prefers the Reader's own error text, which carries the byte offset, over the caller's
  // reason.
  auto bad = [&r](const QString& why) {
    return MethodResult::failure(
        {QString::fromLatin1(error_codes::kBadMessage),
         QStringLiteral("undecodable answer: %1").arg(r.error.isEmpty() ? why : r.error), {}});
  };
  if (tag == kSuccessEnvelope) {
    QVariant value;
    if (!r.value(&value, 0)) return bad({});
    if (!r.atEnd()) return bad(QStringLiteral("trailing bytes"));
    return MethodResult::success(value);
  }
  if (tag == kErrorEnvelope) {
    QVariant code, message, details;
    // All three values are read, and trailing bytes refused, before any of their types are
    // checked.
    if (!r.value(&code, 0) || !r.value(&message, 0) || !r.value(&details, 0)) return bad({});
    if (!r.atEnd()) return bad(QStringLiteral("trailing bytes"));
    if (code.metaType().id() != QMetaType::QString) return bad(QStringLiteral("error code is not a text"));
    const int messageType = message.metaType().id();
    // UnknownType is what a decoded kNull gives, so a null message passes alongside a string.
    if (messageType != QMetaType::QString && messageType != QMetaType::UnknownType)
      return bad(QStringLiteral("error message is not a text"));
    return MethodResult::failure({code.toString(), message.toString(), details});
  }
  // Any first byte other than 0 or 1 lands here; for example, 7 gives "undecodable answer: unknown
  // envelope tag 7".
  return bad(QStringLiteral("unknown envelope tag %1").arg(tag));
}

}  // namespace embed
