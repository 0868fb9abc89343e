#pragma once
// Faults the quote gateway can be told to show, by name, so tests can drive the terminal's
// error paths: "silence" (send nothing for `value` ms), "badHeader" (a frame header of
// `value`), "drop" (close the connection), "delayAccept" (refuse connections for `value`
// ms), "oneDigitKey" (hand out one-digit keys while `value` is not 0), "malformedRecord"
// (records whose counts and lengths run past their message), "connectionCheck" (a payload
// with opcode 1), and "clear" (end the standing modes and any silence).

#include <QtCore/QString>

#include <optional>

namespace devserver {

enum class FaultKind { Silence, BadHeader, Drop, DelayAccept, OneDigitKey, MalformedRecord, ConnectionCheck, Clear };

struct Fault
{
    FaultKind kind = FaultKind::Clear;
    int value = 0;
};

// The fault of a name and an optional value (the kind's default when absent); nothing for an
// unknown name or a value out of range.
std::optional<Fault> makeFault(const QString &name, std::optional<int> value);
// "name" or "name:value", as given on the command line.
std::optional<Fault> parseFaultArgument(const QString &text);

} // namespace devserver
