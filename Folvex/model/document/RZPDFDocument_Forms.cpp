// The document's form helpers: each runs the page's form operation page by page.
#include "model/document/RZPDFDocument.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/MainThread.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

// Answers form questions for the whole document by asking the pages in list order and joining what
// they return, and passes resets and renames down the same way. Where one page cannot decide
// alone, state is carried across the loop: the names in use when incoming pages are renamed, and
// the field values when required fields are checked.
QList<std::shared_ptr<RZPDFImprint>> RZPDFDocument::widgetsNamed(const QString &name) const
{
    QList<std::shared_ptr<RZPDFImprint>> found;
    for (const auto &page : pages())
        found += page->widgetsNamed(name).value_or(RZPDFPage::ImprintList());
    return found;
}

QList<std::shared_ptr<RZPDFImprint>> RZPDFDocument::allWidgets() const
{
    QList<std::shared_ptr<RZPDFImprint>> found;
    for (const auto &page : pages())
        found += page->widgets();
    return found;
}

QList<std::shared_ptr<RZPDFImprint>> RZPDFDocument::widgetsBelowPartialName(const QString &partialName) const
{
    // The dot keeps the match to whole name parts: for "address", "address.city" is found, but
    // "address" itself and "address2.city" are not.
    const QString prefix = partialName + u'.';
    QList<std::shared_ptr<RZPDFImprint>> children;
    for (const auto &widget : allWidgets()) {
        if (widget->fieldName().value_or(QString()).startsWith(prefix))
            children.append(widget);
    }
    return children;
}

void RZPDFDocument::resetForm()
{
    FOLVEX_ASSERT_MAIN_THREAD();
    for (const auto &page : pages())
        page->resetForm();
    somePagesChanged();
}

void RZPDFDocument::setFieldName(const QString &name, const QString &value)
{
    for (const auto &page : pages())
        page->setFieldName(name, value);
}

void RZPDFDocument::renameDuplicatedFieldNamesIn(const QList<std::shared_ptr<RZPDFPage>> &pages) const
{
    // Read before the incoming pages join the list, as addPages does: afterwards their own names
    // would count as already taken.
    const QStringList names = widgetNames();
    QSet<QString> inUse(names.cbegin(), names.cend());
    QHash<QString, QString> renamed;
    QHash<QString, int> nextNumber;
    for (const auto &page : pages)
        page->renameFieldsNamedIn(inUse, renamed, &nextNumber);
}

std::shared_ptr<RZPDFImprint> RZPDFDocument::formFieldRequiredAndNotFilled() const
{
    const auto document = pdfDocument();
    if (!document || !document->hasFields())
        return nullptr;
    const auto list = pages();
    // Values first, across the whole document: a field counts as filled when any field of its
    // class and name holds a value.
    RZPDFWidgetValues values;
    for (const auto &page : list)
        page->widgetValuesInto(values);
    for (const auto &page : list) {
        // A page with nothing unfilled must answer with no list rather than an empty one, since
        // first() needs an element.
        if (const auto unfilled = page->widgetsRequiredAndNotFilledValuesFrom(values))
            return unfilled->first();
    }
    return nullptr;
}

std::shared_ptr<RZPDFImprint> RZPDFDocument::widgetForPDFWidget(const std::shared_ptr<QBPDFAnnotation> &widget) const
{
    const auto pdfPage = widget ? widget->page() : nullptr;
    const auto list = pages();
    // The engine page's index serves as a position in this list, so both must be in the same
    // order; with 5 pages, index 5 gives null.
    if (!pdfPage || pdfPage->pageIndex() >= quint64(list.size()))
        return nullptr;
    for (const auto &candidate : list.at(pdfPage->pageIndex())->widgets()) {
        if (candidate->pdfImprint() == widget)
            return candidate;
    }
    return nullptr;
}
