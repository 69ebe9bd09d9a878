/*
 * Checks proposed edits against a field's limits and searches for a font size by measuring the
 * text again at each step. fittedSize() works on its own copy of the font, because fits() sets the
 * size on the font it is given.
 */
#include "model/forms/TextFieldEditing.h"

#include "model/richtext/RZTextStorageHelpers.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>

#include <QFontMetricsF>

namespace {

// A single line fits by its width, and by a size no taller than the box.
bool fits(const QString &text, QFont &font, double size, QSizeF box, bool multiline)
{
    font.setPointSizeF(size);
    const QFontMetricsF metrics(font, RZTextStorageHelpers::pointDevice());
    if (!multiline)
        return metrics.horizontalAdvance(text) <= box.width() && size <= box.height();
    // The huge height lets wrapped text run on, so `used` tells its real height; its width exceeds
    // the box when one word is too long to wrap.
    const QRectF used = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), Qt::TextWordWrap, text);
    return used.width() <= box.width() && used.height() <= box.height();
}

} // namespace

TextFieldEditing::Rules TextFieldEditing::rulesOf(const std::shared_ptr<QBPDFImprint> &imprint)
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(imprint);
    if (!widget)
        return {};
    // A negative or unreadable limit reads as none.
    return {widget->maxLength(), widget->multiline(), widget->sizeToFit(), widget->password()};
}

bool TextFieldEditing::admits(const Rules &rules, const QString &text, qsizetype start, qsizetype end,
                              const QString &change)
{
    // Deleting stays possible even when the text is already over the limit.
    if (change.isEmpty())
        return true;
    // The replaced part is taken off first: with a limit of 5, putting "xyz" over [1, 3) of "abcd"
    // gives 4 - 2 + 3 = 5 and passes.
    if (rules.maxLength > 0 && quint64(text.size() - (end - start) + change.size()) > rules.maxLength)
        return false;
    return rules.multiline || (!change.contains(u'\n') && !change.contains(u'\r'));
}

double TextFieldEditing::fittedSize(const QString &text, QFont font, double startSize, double largestSize, QSizeF box,
                                    bool multiline)
{
    double size = std::max(kSmallestSize, startSize);
    if (text.isEmpty())
        return std::max(kSmallestSize, largestSize);
    // A step can pass the minimum, as 5.6 goes to 5.35; the last line lifts that to 5.5.
    while (size > kSmallestSize && !fits(text, font, size, box, multiline))
        size -= kSizeStep;
    while (size + kSizeStep <= largestSize && fits(text, font, size + kSizeStep, box, multiline))
        size += kSizeStep;
    return std::max(size, kSmallestSize);
}
