#pragma once
// Small stateless helpers that screens, painters and stores of every subsystem share:
// tolerant float comparison, text cutting and matching, epoch conversions, set equality and
// the call-back number scrambler. They live beside Global as free functions so Global's own
// header stays light.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace GlobalUtils {

// Two values are equal when they differ by less than this (strict bound).
inline constexpr double kDoubleTolerance = 1e-6;

bool doubleEqual(double a, double b);
// -1, 0 or 1. NaN is ordered after every number and equal to NaN, so the result is a strict
// weak order that sort algorithms can rely on.
int doubleComparator(double a, double b);
bool doubleGreaterOrEqual(double a, double b);

// The text itself when it holds at most n characters, else its first n - 1 characters and
// "...". Characters are code points, so a surrogate pair is never split; n below 1 counts as 1.
QString SplitUTF8StringForLength(const QString &text, int n);
// Whether text contains part; a text holding "/" also matches with every "/" removed.
bool containsEx(const QString &text, const QString &part);
// Decimal floating-point syntax, "NaN" and "Infinity" included, surrounding blanks ignored.
bool IsNumeric(const QString &text);
// Digits 0-9 only, at least one: the check for phone numbers and verification codes.
bool IsDigitsOnly(const QString &text);
// Height (rounded up) of the text wrapped to width at size 16, normal weight, unscaled.
double calculateTextHeight(const QString &text, double width);

// Local date and time the given seconds after the epoch; an invalid QDateTime when the
// milliseconds lie beyond +-8.64e15.
QDateTime fromSecondsSinceEpoch(std::int64_t seconds);
// Whole seconds since the epoch, rounded toward minus infinity.
std::int64_t getSecondByDateTime(const QDateTime &dateTime);

// Same size and every element of a equal to some element of b.
template <typename SetA, typename SetB>
bool CompareSet(const SetA &a, const SetB &b)
{
    if (static_cast<std::size_t>(std::size(a)) != static_cast<std::size_t>(std::size(b)))
        return false;
    for (const auto &x : a) {
        bool found = false;
        for (const auto &y : b) {
            if (x == y) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Uniform integer 0..99998 as decimal text.
QString getRandomKey();
// Character scrambler of the call-back request: (text[i] XOR key[i % len]) + 48 per UTF-16 unit.
// It hides nothing; the key travels beside the result. An empty key gives an empty text.
QString decryptString(const QString &text, const QString &key);

} // namespace GlobalUtils
