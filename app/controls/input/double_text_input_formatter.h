#pragma once
// Guards the text of a decimal input: only unsigned decimal text with at most the digit limit
// after the point, or empty text, gets through; a lone "." becomes "0.". Installed on a
// QLineEdit as its validator, so a refused edit leaves the text as it was.

#include <QtGui/QValidator>

class DoubleTextInputFormatter : public QValidator
{
public:
    explicit DoubleTextInputFormatter(qint64 digitLimit, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    qint64 digitLimit() const { return m_digitLimit; }

    // Characters between the first "." and the next "." (or the end); -1 without a point.
    static int getValueDigit(const QString &text);

private:
    qint64 m_digitLimit;
};

// Keeps only the digits 0-9 of an edit (or, with digitsOnly false, drops white space); the
// cursor moves back by the characters dropped before it.
class CharacterFilter : public QValidator
{
public:
    CharacterFilter(bool digitsOnly, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    bool m_digitsOnly;
};
