/*
 * Formats C-style conversions by scanning the format with one pattern. It copies the literal text
 * between matches and replaces each conversion with the next value, rendered through
 * QString::number rather than printf. Flags, width and precision are parsed into a Conversion.
 * formatInteger and formatReal build the sign and digits, and pad applies the width. A conversion
 * without a matching value is kept verbatim, and ok is cleared.
 */
#include "app/l10n/c_format.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <vector>

namespace {

struct Conversion {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  QChar type;
};

const QRegularExpression& conversionPattern() {
  static const QRegularExpression re(
      QStringLiteral("%(?:%|([-+ 0#]*)(\\d*)(?:\\.(\\d+))?([diufFeEgGxXsc]))"));
  return re;
}

QString pad(QString body, const Conversion& s, bool numeric) {
  // A longer body is never cut to the width.
  if (body.size() >= s.width) return body;
  const qsizetype fill = s.width - body.size();
  if (s.left) return body + QString(fill, u' ');
  if (s.zero && numeric) {
    // Zeros go between the sign (or 0x) and the digits, as C does.
    qsizetype at = 0;
    if (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) at = 1;
    // "%#08x" with 255: the body "0xff" needs 4 fill characters, inserted after the prefix, giving
    // "0x0000ff".
    if (body.mid(at, 2).compare(u"0x", Qt::CaseInsensitive) == 0) at += 2;
    return body.insert(at, QString(fill, u'0'));
  }
  return QString(fill, u' ') + body;
}

QString signed_(QString digits, bool negative, const Conversion& s) {
  // Minus wins over plus, and plus over space. Only d, i and the real conversions pass through
  // here.
  if (negative) return u'-' + digits;
  if (s.plus) return u'+' + digits;
  if (s.space) return u' ' + digits;
  return digits;
}

QString formatInteger(long long v, const Conversion& s) {
  const QChar t = s.type;
  QString digits;
  bool negative = false;
  if (t == u'x' || t == u'X' || t == u'u') {
    // For x, X and u, a negative value is shown through its 64-bit unsigned form, so -1 with %x
    // gives "ffffffffffffffff".
    const unsigned long long u = static_cast<unsigned long long>(v);
    digits = QString::number(u, t == u'u' ? 10 : 16);
    if (t == u'X') digits = digits.toUpper();
  } else {
    negative = v < 0;
    // Negating the smallest value overflows; take its digits from the unsigned form.
    const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(v)
                                            : static_cast<unsigned long long>(v);
    digits = QString::number(mag);
  }
  // The precision is a minimum digit count: 7 with %.3d gives "007". With a precision, the zero
  // flag is dropped below, as in C.
  if (s.precision >= 0 && digits.size() < s.precision)
    digits.prepend(QString(s.precision - digits.size(), u'0'));
  // The 0x prefix is added only for a non-zero value.
  if (s.alt && (t == u'x' || t == u'X') && v != 0) digits.prepend(t == u'x' ? u"0x" : u"0X");
  Conversion padded = s;
  if (s.precision >= 0) padded.zero = false;
  return pad(t == u'd' || t == u'i' ? signed_(digits, negative, s) : digits, padded, true);
}

QString formatReal(double v, const Conversion& s) {
  const QChar t = s.type;
  // The default precision is 6, and %g with precision 0 uses 1.
  const int precision = s.precision < 0 ? 6 : s.precision;
  // signbit keeps the sign of -0.0, which prints as "-0.000000" with %f.
  const bool negative = std::signbit(v);
  const double mag = std::fabs(v);
  QString digits;
  if (std::isnan(v)) {
    digits = t.isUpper() ? QStringLiteral("NAN") : QStringLiteral("nan");
  } else if (std::isinf(v)) {
    digits = t.isUpper() ? QStringLiteral("INF") : QStringLiteral("inf");
  } else if (t == u'f' || t == u'F') {
    digits = QString::number(mag, 'f', precision);
  } else if (t == u'e' || t == u'E') {
    digits = QString::number(mag, 'e', precision);
  } else {
    digits = QString::number(mag, 'g', precision == 0 ? 1 : precision);
  }
  if (t.isUpper()) digits = digits.toUpper();
  Conversion padded = s;
  // nan and inf are padded with spaces, never zeros.
  if (!std::isfinite(v)) padded.zero = false;
  return pad(signed_(digits, negative, s), padded, true);
}

}  // namespace

QString cformatList(const QString& format, std::initializer_list<FormatArg> args, bool* ok) {
  const std::vector<FormatArg> values(args);
  std::size_t next = 0;
  bool good = true;
  QString out;
  out.reserve(format.size() + 16);
  qsizetype last = 0;
  auto it = conversionPattern().globalMatch(format);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(format).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    if (m.captured(0) == u"%%") {
      out += u'%';
      continue;
    }
    Conversion s;
    for (QChar f : m.capturedView(1)) {
      if (f == u'-') s.left = true;
      else if (f == u'+') s.plus = true;
      else if (f == u' ') s.space = true;
      else if (f == u'0') s.zero = true;
      else if (f == u'#') s.alt = true;
    }
    // Widths beyond a line are a broken row, not a layout; cap them.
    s.width = qMin(m.capturedView(2).toInt(), 256);
    if (m.capturedLength(3) > 0) s.precision = qMin(m.capturedView(3).toInt(), 64);
    s.type = m.capturedView(4).at(0);

    // Every conversion takes a slot even when it has no value or a mismatched one, so one bad
    // value does not shift the values after it.
    const FormatArg* arg = next < values.size() ? &values[next] : nullptr;
    ++next;
    const QChar t = s.type;
    const bool wantsText = t == u's';
    const bool wantsInteger = t == u'd' || t == u'i' || t == u'u' || t == u'x' || t == u'X' ||
                              t == u'c';
    QString piece;
    bool filled = false;
    if (arg && wantsText && arg->kind() == FormatArg::Kind::Text) {
      QString text = arg->text();
      if (s.precision >= 0) text.truncate(s.precision);
      piece = pad(text, s, false);
      filled = true;
    } else if (arg && wantsInteger && arg->kind() == FormatArg::Kind::Integer) {
      if (t == u'c') {
        const char32_t cp = static_cast<char32_t>(arg->integer());
        piece = pad(QString::fromUcs4(&cp, 1), s, false);
      } else {
        piece = formatInteger(arg->integer(), s);
      }
      filled = true;
    } else if (arg && !wantsText && !wantsInteger && arg->kind() != FormatArg::Kind::Text) {
      // A whole number where a real is expected widens without loss of meaning.
      const double v = arg->kind() == FormatArg::Kind::Real ? arg->real()
                                                            : static_cast<double>(arg->integer());
      piece = formatReal(v, s);
      filled = true;
    }
    if (filled) {
      out += piece;
    } else {
      good = false;
      out += m.capturedView(0);
    }
  }
  out += QStringView(format).mid(last);
  // Values left over once every conversion is filled also mark the result as not good.
  if (next < values.size()) good = false;
  if (!good) qWarning().noquote() << "cformat: values do not match the format" << format;
  if (ok) *ok = good;
  return out;
}

QStringList formatConversions(const QString& format) {
  QStringList out;
  auto it = conversionPattern().globalMatch(format);
  while (it.hasNext()) {
    const QString c = it.next().captured(0);
    // "%%" is skipped because it takes no value.
    if (c != u"%%") out << c;
  }
  return out;
}
