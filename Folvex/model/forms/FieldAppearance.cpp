/*
 * Works out the text of choice fields that come without a usable normal appearance.
 * choiceLinesOfPage asks choiceLines for each choice widget of a page; that returns nothing if
 * hasNormal holds, the selected text for a combo box, or the rows shownRows computes for a list
 * box.
 */
#include "model/forms/FieldAppearance.h"

#include "model/forms/ChoiceValues.h"

#include <QBPDFKit/annotations/NeededAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first row a list box of `count` rows, `visible` of them at a time, shows: its top row
// (/TI), moved so that its first chosen row is seen.
qsizetype firstShownRow(const QBPDFAnnotationWidgetChoice &choice, const QList<qsizetype> &chosen, qsizetype count,
                        qsizetype visible)
{
    qsizetype top = qsizetype(choice.topIndex());
    if (!chosen.isEmpty()) {
        // The selection need not be in row order, so the topmost chosen row is searched for.
        const qsizetype first = *std::min_element(chosen.cbegin(), chosen.cend());
        if (first < top || first >= top + visible)
            top = first;
    }
    // Keeps the last page of rows full: of 8 rows with 4 visible, a chosen row 6 moves top to 6,
    // and the clamp brings it back to 4, with row 6 still in view. The inner max keeps the upper
    // limit from going negative when all rows fit.
    return std::clamp<qsizetype>(top, 0, std::max<qsizetype>(0, count - visible));
}

} // namespace

bool FieldAppearance::hasNormal(const QBPDFAnnotationWidget &widget)
{
    const auto dictionary = widget.annotDict();
    const auto appearances = dictionary ? dictionary->dictionaryFor(u"AP"_s) : nullptr;
    return appearances && appearances->object(u"N"_s) && !qbpdf::NeededAppearance::storedLookStale(widget);
}

FieldAppearance::Rows FieldAppearance::shownRows(const QBPDFAnnotationWidgetChoice &choice, double height)
{
    const double rowHeight = (choice.fontSize() > 0 ? choice.fontSize() : 12.0) * 1.25;
    const qsizetype count = choice.numberOfItems();
    // The 4 is the 2-point inset at both ends. At size 12 a row is 15 points, so a height of 64
    // shows (64 - 4) / 15 = 4 rows; a lower box still shows one.
    const qsizetype visible = std::max<qsizetype>(1, qsizetype((height - 4) / rowHeight));
    const qsizetype top = firstShownRow(choice, choice.indexSetForCurrentSelection(), count, visible);
    return {top, std::min(count, top + visible), rowHeight};
}

QStringList FieldAppearance::choiceLines(const QBPDFAnnotationWidgetChoice &choice)
{
    if (hasNormal(choice))
        return {};
    // At most one line, and an empty list when nothing is chosen.
    if (choice.combo())
        return ChoiceValues::shownTexts(choice, choice.valueTexts()).mid(0, 1);
    QStringList rows;
    const Rows shown = shownRows(choice, choice.size().height());
    for (qsizetype row = shown.top; row < shown.end; ++row)
        rows.append(choice.valueForItemAtIndex(row));
    return rows;
}

QHash<const QBPDFAnnotation *, QStringList> FieldAppearance::choiceLinesOfPage(QBPDFPage &page)
{
    QHash<const QBPDFAnnotation *, QStringList> lines;
    for (const auto &widget : page.widgets()) {
        if (const auto *choice = dynamic_cast<const QBPDFAnnotationWidgetChoice *>(widget.get()))
            lines.insert(choice, choiceLines(*choice));
    }
    return lines;
}
