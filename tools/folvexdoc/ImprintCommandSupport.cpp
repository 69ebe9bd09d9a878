/*
 * Gives the object commands a common way to read numbers from their arguments, to find pages and
 * objects by number and to print objects. The take functions remove what they recognise from the
 * caller's list, so that the caller can check the positional arguments afterwards. Mistakes in the
 * arguments throw a usage error, a page or object that does not exist throws a failure, and so
 * callers need not test the returned pointers. Numbers given by the user count from 1 and are
 * turned into list positions here.
 */
#include "ImprintCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <cmath>

namespace ImprintArgs {

namespace {

double number(const QString &text, const QString &name)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw DocUsageError{QStringLiteral("%1 needs numbers").arg(name)};
    return value;
}

} // namespace

// The two values are taken by position, so negative numbers work. In a list of 6, a name at index
// 3 still has its values at 4 and 5; at index 4 the second is missing and it throws. Both are
// parsed before the removal.
std::optional<QPointF> takePair(QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 2 >= arguments.size())
        throw DocUsageError{QStringLiteral("%1 needs two numbers").arg(name)};
    const QPointF pair(number(arguments.at(at + 1), name), number(arguments.at(at + 2), name));
    arguments.remove(at, 3);
    return pair;
}

// An empty value counts as an absent option, not as a bad number.
std::optional<double> takeNumber(QStringList &arguments, const QString &name)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return std::nullopt;
    return number(text, name);
}

// Page 3 is read from index 2. The range is tested first, and a page that still comes back null
// gives the same message.
std::shared_ptr<RZPDFPage> unpreparedPage(const RZPDFDocument &document, qsizetype number)
{
    // The one page only: a long document's other pages are not read.
    if (number < 1 || number > document.pageCount())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(number)};
    const auto page = document.pageAtIndex(number - 1);
    if (!page)
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(number)};
    return page;
}

// Use this before looking up objects by number. If the page has two content images, its first
// stored object is number 3 here but would be number 1 on the unprepared page.
std::shared_ptr<RZPDFPage> page(const RZPDFDocument &document, qsizetype number)
{
    const auto page = unpreparedPage(document, number);
    // The page content's images count among the objects, before the stored ones.
    page->processEmbeddedImages();
    return page;
}

// The number refers to the list as it is now, so adding or removing an object can make it mean
// another one.
std::shared_ptr<RZPDFImprint> imprint(RZPDFPage &page, qsizetype index)
{
    const auto list = page.imprints();
    if (index < 1 || index > list->size())
        throw DocFailure{QStringLiteral("The page has no object %1.").arg(index)};
    return list->at(index - 1);
}

// Takes the index from 0 and prints it from 1, unlike imprintLine, which prints the index it is
// given.
void reportAdded(qsizetype pageNumber, qsizetype index, const RZPDFImprint &imprint)
{
    const QRectF box = imprint.geometry().drawnBounds();
    writeLine(QStringLiteral("added %1 %2 %3 %4 %5 %6")
                  .arg(pageNumber)
                  .arg(index + 1)
                  .arg(twoDecimals(box.left()), twoDecimals(box.top()), twoDecimals(box.right()),
                       twoDecimals(box.bottom())));
}

// An object without a colour gets a dash, so that each line keeps its ten columns.
QString imprintLine(qsizetype pageNumber, qsizetype index, const RZPDFImprint &imprint)
{
    const QRectF box = imprint.geometry().drawnBounds();
    const auto color = imprint.storedForm().color();
    const QStringList columns{QString::number(pageNumber),
                              QString::number(index),
                              imprint.className(),
                              twoDecimals(box.left()),
                              twoDecimals(box.top()),
                              twoDecimals(box.right()),
                              twoDecimals(box.bottom()),
                              twoDecimals(imprint.geometry().boundsWithRotation().angle),
                              yesNo(imprint.storedForm().locked()),
                              color ? RZColorStrings::colorString(*color) : QStringLiteral("-")};
    return columns.join(u'\t');
}

} // namespace ImprintArgs
