#pragma once
// The arithmetic of the stepper fields: one step up or down from a field's text, and the
// formatting of the result with the field's decimals.

#include <QtCore/QString>

#include <optional>

namespace StepperMath {

// v written in plain decimal notation with exactly `decimals` digits after the point, rounded
// to nearest with an exact half away from zero.
QString format(double v, int decimals);

// The value of a field's text: empty (or unreadable) text counts as 0.
double valueOf(const QString &text);

// One step. `step` <= 0 means one unit of the last decimal. A price steps to the next multiple
// of the tick above (up) or the previous multiple below (down), so an off-tick price lands on
// the tick grid; the result never goes below 0. A value not above 0 is replaced by the base
// before stepping up, and is replaced by the base without a step when stepping down.
// `maxLength` drops an up-step whose text would be longer (nullopt result).
std::optional<QString> stepUp(const QString &text, const QString &base, int decimals,
                              double step, std::optional<int> maxLength);
QString stepDown(const QString &text, const QString &base, int decimals, double step);

} // namespace StepperMath
