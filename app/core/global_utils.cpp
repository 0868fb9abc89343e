/*
 * Free helpers with no shared state: tolerance-based double comparison, text truncation by code
 * point, loose text matching and numeric checks, a font-metric height measure, epoch-second
 * conversions, and the random key and character scrambler of the call-back request. Apart from the
 * default font and Qt's global random generator, each function reads only its arguments.
 */
#include "app/core/global_utils.h"

#include "app/core/fonts.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>

#include <cmath>

namespace GlobalUtils {

bool doubleEqual(double a, double b)
{
    return std::fabs(a - b) < kDoubleTolerance;
}

// NaN is tested first because every ordered comparison with NaN is false, so the last line alone
// would put NaN below every number and every number below NaN.
int doubleComparator(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    if (doubleEqual(a, b))
        return 0;
    return a > b ? 1 : -1;
}

bool doubleGreaterOrEqual(double a, double b)
{
    return doubleComparator(a, b) >= 0;
}

QString SplitUTF8StringForLength(const QString &text, int n)
{
    if (n < 1)
        n = 1;
    // Walk code points: positions in UTF-16 units where each code point starts.
    qsizetype units = 0;
    int points = 0;
    qsizetype cutAt = -1;
    // cutAt records the unit where code point n starts, keeping the n - 1 points before it; e.g.
    // "abcdef" with n = 4 sets cutAt to 3 and, as 6 points exceed 4, returns "abc...".
    while (units < text.size()) {
        if (points == n - 1)
            cutAt = units;
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
        ++points;
    }
    if (points <= n)
        return text;
    return text.left(cutAt) + QStringLiteral("...");
}

bool containsEx(const QString &text, const QString &part)
{
    // e.g. text "AB/CD" and part "BCD": no match as written, but "ABCD" contains it, so the result
    // is true.
    if (text.contains(QLatin1Char('/'))) {
        QString stripped = text;
        stripped.remove(QLatin1Char('/'));
        if (stripped.contains(part))
            return true;
    }
    return text.contains(part);
}

bool IsNumeric(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^[+-]?(?:(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?|NaN|Infinity)$"));
    const QString t = text.trimmed();
    return !t.isEmpty() && re.match(t).hasMatch();
}

bool IsDigitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

double calculateTextHeight(const QString &text, double width)
{
    QFont font(Font::DEFAULT_FONT_NAME);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    const QFontMetricsF fm(font);
    const QRectF box = fm.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text);
    return std::ceil(box.height());
}

QDateTime fromSecondsSinceEpoch(std::int64_t seconds)
{
    constexpr std::int64_t kMaxMs = 8640000000000000LL;
    constexpr std::int64_t kMaxSeconds = kMaxMs / 1000;
    // The range is checked on seconds before multiplying, so seconds * 1000 cannot overflow int64.
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds)
        return {};
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

std::int64_t getSecondByDateTime(const QDateTime &dateTime)
{
    const std::int64_t ms = dateTime.toMSecsSinceEpoch();
    // Floor division: -1 ms is second -1, 1999 ms is second 1.
    std::int64_t s = ms / 1000;
    // Integer division truncates toward zero, so -1 ms gives 0 and the remainder -1 triggers the
    // step down; -2000 ms divides exactly and stays -2.
    if (ms % 1000 != 0 && ms < 0)
        --s;
    return s;
}

QString getRandomKey()
{
    return QString::number(QRandomGenerator::global()->bounded(99999));
}

QString decryptString(const QString &text, const QString &key)
{
    if (key.isEmpty())
        return {};
    QString out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The early return on an empty key keeps the modulo from dividing by zero; e.g. "A" (65)
        // with key "A" gives 0 + 48, the character "0", and the sum wraps modulo 65536.
        const char16_t k = key.at(i % key.size()).unicode();
        out[i] = QChar(static_cast<char16_t>((c ^ k) + 48));
    }
    return out;
}

} // namespace GlobalUtils
