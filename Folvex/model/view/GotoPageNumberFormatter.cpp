/*
 * Turns typed text into a page number, using one validator for both the range check and the locale
 * of the conversion, so the two agree on what a number looks like.
 */
#include "model/view/GotoPageNumberFormatter.h"

#include <algorithm>
#include <limits>

// Clamped because the validator's bounds are int.
GotoPageNumberFormatter::GotoPageNumberFormatter(qint64 pageNumbers)
    : m_pageNumbers(pageNumbers),
      m_validator(1, int(std::clamp<qint64>(pageNumbers, 0, std::numeric_limits<int>::max())))
{
}

std::optional<qint64> GotoPageNumberFormatter::pageNumberFor(const QString &text) const
{
    QString input = text.trimmed();
    int position = 0;
    if (m_pageNumbers < 1 || m_validator.validate(input, position) != QValidator::Acceptable)
        return std::nullopt;
    bool ok = false;
    const qint64 number = m_validator.locale().toLongLong(input, &ok);
    return ok ? std::optional(number) : std::nullopt;
}
