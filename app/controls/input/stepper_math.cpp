#include "app/controls/input/stepper_math.h"

#include <cmath>
#include <cstdint>

namespace StepperMath {

namespace {
// Multiples of a tick are counted as whole numbers; a value within this fraction of a tick of
// a multiple counts as on it, so binary rounding of 0.1-like ticks does not skip a step.
constexpr double kOnTick = 1e-7;

double unitStep(int decimals, double step)
{
    return step > 0 ? step : std::pow(10.0, -decimals);
}
} // namespace

QString format(double v, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    const double factor = std::pow(10.0, decimals);
    // std::round rounds an exact half away from zero.
    const auto units = static_cast<std::int64_t>(std::round(v * factor));
    const bool negative = units < 0;
    QString digits = QString::number(negative ? -units : units);
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits.prepend(QString(decimals - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

double valueOf(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

std::optional<QString> stepUp(const QString &text, const QString &base, int decimals,
                              double step, std::optional<int> maxLength)
{
    double v = valueOf(text);
    if (!(v > 0))
        v = valueOf(base.isEmpty() ? QStringLiteral("0") : base);
    const double s = unitStep(decimals, step);
    const double q = v / s;
    double k = std::floor(q + kOnTick);
    v = (k + 1) * s;
    if (!(v > 0))
        v = 0;
    const QString out = format(v, decimals);
    if (maxLength && out.size() > *maxLength)
        return std::nullopt;
    return out;
}

QString stepDown(const QString &text, const QString &base, int decimals, double step)
{
    double v = valueOf(text);
    if (v > 0) {
        const double s = unitStep(decimals, step);
        const double q = v / s;
        const double k = std::ceil(q - kOnTick);
        v = (k - 1) * s;
        if (!(v > 0))
            v = 0;
    } else {
        v = valueOf(base.isEmpty() ? QStringLiteral("0") : base);
    }
    return format(v, decimals);
}

} // namespace StepperMath
