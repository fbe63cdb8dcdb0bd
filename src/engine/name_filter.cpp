#include "engine/name_filter.h"

#include "engine/selection_rules.h"

bool NameFilterPattern(const QString& text, bool regexF, QString& pattern, QString& errorText)
{
    errorText.clear();
    if (regexF) {
        if (!text.isEmpty() && !CheckRegexPattern(text, errorText))
            return false;
        pattern = text;
        return true;
    }
    // EscapeRegexText leaves braces alone, yet "{2}" is a quantifier: a plain
    // "a{2}" would match "aa" and a plain "{1}" would not compile. Every
    // brace left in the escaped text stands for itself, since an escaped
    // backslash before it is written as two backslashes.
    QString escaped = EscapeRegexText(text);
    escaped.replace(QLatin1Char('{'), QStringLiteral("\\{"));
    escaped.replace(QLatin1Char('}'), QStringLiteral("\\}"));
    if (!escaped.isEmpty() && !CheckRegexPattern(escaped, errorText))
        return false;
    pattern = escaped;
    return true;
}
