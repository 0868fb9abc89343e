/*
 * Turns a fault name with an optional value, either from the command line or from the control
 * endpoint, into a Fault by looking it up in a fixed table. Each table row holds the kind, the
 * default used when no value is given, and an inclusive range. parseFaultArgument splits
 * "name:value" at the first colon and hands both parts to makeFault.
 */
#include "devserver/faults.h"

namespace devserver {

std::optional<Fault> makeFault(const QString &name, std::optional<int> value)
{
    struct Entry { const char *name; FaultKind kind; int fallback; int min; int max; };
    static const Entry kEntries[] = {
        {"silence", FaultKind::Silence, 30000, 0, 3600000},
        {"badHeader", FaultKind::BadHeader, 32001, 0, 65535},
        {"drop", FaultKind::Drop, 0, 0, 0},
        {"delayAccept", FaultKind::DelayAccept, 12000, 0, 3600000},
        {"oneDigitKey", FaultKind::OneDigitKey, 1, 0, 1},
        {"malformedRecord", FaultKind::MalformedRecord, 0, 0, 0},
        {"connectionCheck", FaultKind::ConnectionCheck, 0, 0, 0},
        {"clear", FaultKind::Clear, 0, 0, 0},
    };
    for (const Entry &e : kEntries) {
        // Name matching is exact and case-sensitive.
        if (name != QLatin1String(e.name))
            continue;
        // "silence" alone gives 30000 and "silence:500" gives 500. Kinds whose range is 0..0
        // accept only an absent value or 0, so "drop:1" yields nothing.
        const int v = value.value_or(e.fallback);
        if (v < e.min || v > e.max)
            return std::nullopt;
        return Fault{e.kind, v};
    }
    return std::nullopt;
}

std::optional<Fault> parseFaultArgument(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return makeFault(text, std::nullopt);
    bool ok = false;
    // Everything after the first colon must parse as an int. "silence:" or "silence:5:6" therefore
    // yields nothing.
    const int v = text.mid(colon + 1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return makeFault(text.left(colon), v);
}

} // namespace devserver
