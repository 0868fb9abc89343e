#pragma once
// Small helpers shared across subsystems: the two-dimensional vector of the drawing tools,
// HTML to plain text, and the start of a day relative to today.

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <cmath>
#include <cstdint>

struct Vec2 {
    double x = 0;
    double y = 0;
    Vec2 operator*(double k) const { return {x * k, y * k}; }
    Vec2 operator+(const Vec2 &v) const { return {x + v.x, y + v.y}; }
    Vec2 operator-(const Vec2 &v) const { return {x - v.x, y - v.y}; }
    // Scales to length 1 in place; a vector of length 1 or almost 0 stays as it is.
    Vec2 &normalize()
    {
        const double s = x * x + y * y;
        if (s == 1.0)
            return *this;
        const double len = std::sqrt(s);
        if (len < 1e-7)
            return *this;
        x *= 1 / len;
        y *= 1 / len;
        return *this;
    }
    static double getDistance(const Vec2 &a, const Vec2 &b)
    {
        const Vec2 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y);
    }
    QPointF toOffset() const { return {x, y}; }
};

namespace CommonUtils {
// The text content of an HTML fragment, decoded twice so escaped markup comes out as words.
// The result is plain text: show it in a plain-text label only.
QString removeHtmlString(const QString &html);
} // namespace CommonUtils

namespace TimeMachineUtil {
// Local midnight n days from today, in milliseconds since the epoch (calendar days, so a
// change of daylight-saving time does not shift the day).
std::int64_t getTimestampLatest(int n);
} // namespace TimeMachineUtil
