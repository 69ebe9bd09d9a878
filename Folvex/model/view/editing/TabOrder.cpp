/*
 * Decides the order in which form fields are visited, by sorting objects on the edges of their
 * bounds. focusableFields filters a page's objects and sorts them only if the page's /Tabs entry
 * asks for it, while withFieldsInReadingOrder rearranges a whole object list. The two meet where
 * /Tabs gives neither R nor C: the list order is then the Tab order.
 */
#include "model/view/editing/TabOrder.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isSortedField(const RZPDFImprint &object)
{
    const ImprintKind kind = object.kind();
    return kind == ImprintKind::textField || kind == ImprintKind::buttonField || kind == ImprintKind::choiceField;
}

// Left to right, then top to bottom within a column (the same tolerance for a column).
bool columnBefore(const RZPDFImprint &a, const RZPDFImprint &b)
{
    const QRectF ra = a.geometry().bounds();
    const QRectF rb = b.geometry().bounds();
    // Lefts at 50 and 52 share a column, so the higher top goes first; at 50 and 54 the left one
    // does.
    if (std::abs(float(ra.x()) - float(rb.x())) <= TabOrder::kRowTolerance)
        return ra.y() + ra.height() > rb.y() + rb.height();
    return ra.x() < rb.x();
}

// The page's /Tabs name; empty without one.
QString tabsOf(RZPDFPage &page)
{
    const auto engine = page.pdfPage();
    const auto dictionary = engine ? engine->pageDictionary() : nullptr;
    // A missing page, dictionary or entry, or an entry that is not a name, all end as the empty
    // string.
    const auto name = dictionary ? std::dynamic_pointer_cast<QBPDFObjectName>(dictionary->object(u"Tabs"_s)) : nullptr;
    return name ? name->stringValue() : QString();
}

} // namespace

bool TabOrder::readsBefore(const RZPDFImprint &a, const RZPDFImprint &b)
{
    const QRectF ra = a.geometry().bounds();
    const QRectF rb = b.geometry().bounds();
    const float topA = float(ra.y() + ra.height());
    const float topB = float(rb.y() + rb.height());
    // In single precision, as stored coordinates are: a hair's difference is no row.
    if (std::abs(topA - topB) <= kRowTolerance)
        return ra.x() < rb.x();
    // y points up, so the larger top is higher: 700 comes before 690, while 700 and 698 are one
    // row.
    return topA > topB;
}

TabOrder::List TabOrder::withFieldsInReadingOrder(const List &list)
{
    List others;
    List fields;
    for (const auto &object : list)
        (isSortedField(*object) ? fields : others).append(object);
    // The sort is stable, so fields that compare equal keep their order. With A above B,
    // signature, B, image, A becomes signature, image, A, B.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto &a, const auto &b) { return readsBefore(*a, *b); });
    return others + fields;
}

bool TabOrder::isFocusable(const RZPDFImprint &object)
{
    return object.storedForm().isFormWidget() && !object.storedForm().readOnly()
        && !object.storedForm().isHiddenForScreen();
}

TabOrder::List TabOrder::focusableFields(RZPDFPage &page)
{
    const RZPDFPage::Snapshot objects = page.imprints();
    List fields;
    // The snapshot may be null, which counts as a page without objects.
    for (const auto &object : objects ? *objects : RZPDFPage::ImprintList())
        if (isFocusable(*object))
            fields.append(object);
    // Any other /Tabs value leaves the fields in object order.
    const QString tabs = tabsOf(page);
    if (tabs == u"R"_s)
        std::stable_sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return readsBefore(*a, *b); });
    else if (tabs == u"C"_s)
        std::stable_sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) { return columnBefore(*a, *b); });
    return fields;
}
