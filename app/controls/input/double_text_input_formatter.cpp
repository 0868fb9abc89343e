/*
 * DoubleTextInputFormatter accepts empty text, plain ASCII digits, or digits followed by one point
 * and at most the digit limit of digits, and turns a lone "." into "0."; with a limit of 0 any
 * point is refused. CharacterFilter never refuses: it rewrites the text by dropping unwanted
 * characters and shifts the cursor to match.
 */
#include "app/controls/input/double_text_input_formatter.h"

DoubleTextInputFormatter::DoubleTextInputFormatter(qint64 digitLimit, QObject *parent)
    : QValidator(parent), m_digitLimit(digitLimit)
{
}

int DoubleTextInputFormatter::getValueDigit(const QString &text)
{
    const int first = text.indexOf(QLatin1Char('.'));
    if (first < 0)
        return -1;
    const int next = text.indexOf(QLatin1Char('.'), first + 1);
    // "12.345" gives 6 - 2 - 1 = 3; "1.2.3" stops at the second point and gives 3 - 1 - 1 = 1.
    return (next < 0 ? text.size() : next) - first - 1;
}

QValidator::State DoubleTextInputFormatter::validate(QString &input, int &pos) const
{
    if (input.isEmpty())
        return Acceptable;
    // The cursor moves one place right to stay after the point once the "0" is inserted in front.
    if (input == QLatin1String(".")) {
        if (m_digitLimit == 0)
            return Invalid;
        input = QStringLiteral("0.");
        pos += 1;
        return Acceptable;
    }
    // Digits, then at most one point followed by at most the limit of digits. No sign, no
    // exponent, no blanks and no words: a pasted "NaN", "1e5" or "+15" is refused.
    int i = 0;
    const int n = input.size();
    // isDigit alone would also accept digits of other scripts; the code-point check keeps only
    // ASCII 0-9.
    while (i < n && input[i].isDigit() && input[i].unicode() < 128)
        ++i;
    if (i == n)
        return Acceptable;
    if (input[i] != QLatin1Char('.') || m_digitLimit == 0)
        return Invalid;
    const int point = i++;
    while (i < n && input[i].isDigit() && input[i].unicode() < 128)
        ++i;
    if (i != n)
        return Invalid;
    // A trailing point such as "5." has zero digits after it and passes; "0.123" with a limit of 2
    // has 5 - 1 - 1 = 3 and is refused.
    return (n - point - 1) <= m_digitLimit ? Acceptable : Invalid;
}

CharacterFilter::CharacterFilter(bool digitsOnly, QObject *parent)
    : QValidator(parent), m_digitsOnly(digitsOnly)
{
}

// With digitsOnly, "1 2" and the cursor at 3 become "12" with the cursor at 2, since one dropped
// character stood before it.
QValidator::State CharacterFilter::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        const bool keep = m_digitsOnly ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                       : !c.isSpace();
        if (keep)
            kept.append(c);
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}
