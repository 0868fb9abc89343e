// Fills the C-style format texts of the catalogs (%s, %d, %g, %.2f, %%, with the usual flags,
// width and precision) from typed values. The text never reaches the C library's formatter:
// each conversion is checked against the kind of its value, and a missing or mismatched value
// leaves that conversion as written, so a bad catalog row shows up instead of crashing.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <initializer_list>
#include <type_traits>

class FormatArg {
 public:
  enum class Kind { Text, Integer, Real };

  FormatArg(const QString& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const char* utf8) : kind_(Kind::Text), text_(QString::fromUtf8(utf8)) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T value) : kind_(Kind::Integer), integer_(static_cast<long long>(value)) {}
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FormatArg(T value) : kind_(Kind::Real), real_(static_cast<double>(value)) {}

  Kind kind() const { return kind_; }
  const QString& text() const { return text_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }

 private:
  Kind kind_;
  QString text_;
  long long integer_ = 0;
  double real_ = 0;
};

// Fills `format` with `args` in order. `ok` (when given) is false when a conversion had no
// value or one of the wrong kind, or when values were left over.
QString cformatList(const QString& format, std::initializer_list<FormatArg> args,
                    bool* ok = nullptr);

template <typename... Args>
QString cformat(const QString& format, const Args&... args) {
  return cformatList(format, {FormatArg(args)...});
}

// The conversions of a format text in order ("%s", "%.2f", ...), without "%%".
QStringList formatConversions(const QString& format);
