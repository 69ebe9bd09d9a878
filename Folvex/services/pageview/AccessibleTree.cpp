/*
 * Answers what assistive tools ask about a page view by resolving a small address (kind, page,
 * object index) against the document at the time of each call; the document pointer is the one
 * thing kept between calls. page() and object() make the range checks and give null for an address
 * that no longer fits, and the other queries then fall back to an empty or generic answer. Role,
 * name and value depend on the annotation behind an object, with form widgets told apart by
 * widgetOf. The extraction permission takes effect in isIgnored, so a caller consults that before
 * it shows what the other queries return.
 */
#include "services/pageview/AccessibleTree.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/PageTextQueries.h"
#include "services/pageview/ScriptField.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QMetaEnum>

using namespace Qt::StringLiterals;

namespace {

// Null when the object has no annotation or one of another kind, so callers also use it as the
// test for a form field.
std::shared_ptr<QBPDFAnnotationWidget> widgetOf(const RZPDFImprint &imprint)
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(imprint.pdfImprint());
}

QAccessible::Role widgetRole(const QBPDFAnnotationWidget &widget)
{
    switch (widget.widgetType()) {
    case QBPDFWidgetTypeText:
        return QAccessible::EditableText;
    case QBPDFWidgetTypeButton:
        // The order decides: radio first, then push button, and a button that is neither counts as
        // a check box.
        return widget.radioButton() ? QAccessible::RadioButton
                                    : widget.pushButton() ? QAccessible::Button : QAccessible::CheckBox;
    case QBPDFWidgetTypeChoice: {
        const auto *choice = dynamic_cast<const QBPDFAnnotationWidgetChoice *>(&widget);
        // A choice field that is not a combo box, or that fails the cast, is reported as a list.
        return choice && choice->combo() ? QAccessible::ComboBox : QAccessible::List;
    }
    // Widget types not handled above become a Button, and actionNames, which goes by the role,
    // then offers a press on them too.
    default:
        return QAccessible::Button;
    }
}

} // namespace

AccessibleTree::AccessibleTree(const std::shared_ptr<RZPDFDocument> &document) : m_document(document)
{
}

bool AccessibleTree::allowsAccessibilityExtraction() const
{
    const auto pdfDocument = m_document->pdfDocument();
    // Without a PDF document there are no permissions to read and extraction counts as allowed.
    return !pdfDocument || (pdfDocument->accessPermissions() & kAccessibilityExtraction) != 0;
}

std::shared_ptr<RZPDFPage> AccessibleTree::page(const Element &element) const
{
    // With 3 pages, 0 to 2 resolve; 3 gives null, and so does the -1 that the view's own address
    // carries.
    return element.page >= 0 && element.page < m_document->pageCount() ? m_document->pageAtIndex(element.page) : nullptr;
}

std::shared_ptr<RZPDFImprint> AccessibleTree::object(const Element &element) const
{
    // Other kinds stop here, before their page is looked up. The index is checked against the
    // current list, so an address kept while objects were removed gives null or whatever object
    // now has that index.
    const auto owner = element.kind == Kind::Object ? page(element) : nullptr;
    const auto objects = owner ? owner->imprints() : nullptr;
    return objects && element.object >= 0 && element.object < objects->size() ? objects->at(element.object) : nullptr;
}

qint64 AccessibleTree::childCount(const Element &element) const
{
    switch (element.kind) {
    case Kind::View:
        return m_document->pageCount();
    case Kind::Page: {
        const auto owner = page(element);
        // The extra one is the page's text: a page with 4 objects has 5 children, the text at 0
        // and the objects at 1 to 4.
        return owner ? 1 + owner->imprints()->size() : 0;
    }
    default:
        return 0;
    }
}

// The index is not checked, so it must lie below childCount. On a page, child 3 is object 2.
AccessibleTree::Element AccessibleTree::child(const Element &element, qint64 index) const
{
    if (element.kind == Kind::View)
        return {Kind::Page, index};
    // A page's text comes first, then its objects in drawing order.
    return index == 0 ? Element{Kind::PageText, element.page} : Element{Kind::Object, element.page, index - 1};
}

std::optional<AccessibleTree::Element> AccessibleTree::parent(const Element &element) const
{
    if (element.kind == Kind::View)
        return std::nullopt;
    if (element.kind == Kind::Page)
        return root();
    // Text and object addresses carry their page, so the parent is found without asking the
    // document.
    return Element{Kind::Page, element.page};
}

std::optional<AccessibleTree::Element> AccessibleTree::childAt(const Element &pageElement, QPointF point) const
{
    const auto owner = page(pageElement);
    if (!owner)
        return std::nullopt;
    const auto objects = owner->imprints();
    for (qsizetype index = 0; index < objects->size(); ++index) {
        if (objects->at(index)->geometry().bounds().contains(point))
            return Element{Kind::Object, pageElement.page, index};
    }
    // The text stands for the rest of the page, so a point that hits no object ends here; nullopt
    // is kept for a page that does not resolve.
    return Element{Kind::PageText, pageElement.page};
}

QAccessible::Role AccessibleTree::role(const Element &element) const
{
    switch (element.kind) {
    case Kind::View:
    case Kind::Page:
        return QAccessible::Grouping;
    case Kind::PageText:
        return QAccessible::StaticText;
    case Kind::Object:
        break;
    }
    const auto imprint = object(element);
    if (const auto widget = imprint ? widgetOf(*imprint) : nullptr)
        return widgetRole(*widget);
    if (imprint && std::dynamic_pointer_cast<QBPDFAnnotationLink>(imprint->pdfImprint()))
        return QAccessible::Link;
    // Also the answer for an object address that resolves to nothing.
    return QAccessible::Graphic;
}

QString AccessibleTree::roleName(QAccessible::Role role)
{
    // valueToKey gives null for a number outside the enum, which becomes an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

QString AccessibleTree::name(const Element &element) const
{
    switch (element.kind) {
    case Kind::View:
        return {};
    case Kind::Page:
        // Addresses count pages from 0, the spoken name from 1: page 0 is "page 1".
        return u"page %1"_s.arg(element.page + 1);
    case Kind::PageText:
        return {};
    case Kind::Object:
        break;
    }
    const auto imprint = object(element);
    if (!imprint)
        return {};
    // The tool tip is preferred as the text written for people; the field name stands in when it
    // is empty.
    if (const auto widget = widgetOf(*imprint))
        return widget->tooltip().isEmpty() ? widget->fieldName() : widget->tooltip();
    return imprint->className();
}

QString AccessibleTree::value(const Element &element) const
{
    if (element.kind == Kind::PageText) {
        const auto owner = page(element);
        const auto pdfPage = owner ? owner->pdfPage() : nullptr;
        return pdfPage ? pdfPage->pageString() : QString();
    }
    // The view and page kinds resolve to no object here, so they end with an empty value.
    const auto imprint = object(element);
    const auto widget = imprint ? widgetOf(*imprint) : nullptr;
    if (!widget)
        return {};
    const QString text = ScriptField::valueText(imprint.get());
    // Check boxes and radio buttons report their state as a digit: no text is "0", any text is
    // "1". Push buttons keep their text.
    if (widget->widgetType() == QBPDFWidgetTypeButton && !widget->pushButton())
        return text.isEmpty() ? u"0"_s : u"1"_s;
    return text;
}

QRectF AccessibleTree::bounds(const Element &element) const
{
    if (element.kind == Kind::Object) {
        const auto imprint = object(element);
        return imprint ? imprint->geometry().bounds() : QRectF();
    }
    // The text element shares its page's rectangle. The view's page of -1 resolves to nothing,
    // which gives the null rectangle.
    const auto owner = page(element);
    return owner ? owner->bounds() : QRectF();
}

bool AccessibleTree::isIgnored(const Element &element) const
{
    switch (element.kind) {
    case Kind::View:
    case Kind::Page:
        return false;
    case Kind::PageText:
        return !allowsAccessibilityExtraction();
    case Kind::Object:
        break;
    }
    const auto imprint = object(element);
    // A form field is never ignored. Any other object, or an address that resolves to nothing, is
    // ignored exactly when extraction is not allowed.
    return !(imprint && widgetOf(*imprint)) && !allowsAccessibilityExtraction();
}

QStringList AccessibleTree::actionNames(const Element &element) const
{
    // Goes by role rather than widget type, so a change in widgetRole also changes which elements
    // can be pressed.
    const QAccessible::Role kind = role(element);
    if (kind == QAccessible::Button || kind == QAccessible::CheckBox || kind == QAccessible::RadioButton)
        return {QAccessibleActionInterface::pressAction()};
    return {};
}

qint64 AccessibleTree::characterCount(const Element &textElement) const
{
    return value(textElement).size();
}

QString AccessibleTree::text(const Element &textElement, qint64 start, qint64 end) const
{
    // The end is exclusive: 5 to 9 gives 4 characters, and a range running past the text is cut
    // short. Keep start at or below end, since mid reads a length of -1 as "up to the end".
    return value(textElement).mid(start, end - start);
}

QRectF AccessibleTree::boundsForRange(const Element &textElement, qint64 start, qint64 end) const
{
    const auto owner = page(textElement);
    const auto pdfPage = owner ? owner->pdfPage() : nullptr;
    if (!pdfPage)
        return {};
    // The engine measures text in its own space; pages and objects start at the visible box.
    const QRectF bounds = PageTextQueries::boundsForRange(*pdfPage, {start, end - start});
    // With the visible box's corner at (36, 36), text measured at x 100 is reported at 64, in line
    // with bounds(). A null result is passed on without being moved.
    return bounds.isNull() ? bounds : bounds.translated(-owner->croppedMediaBox().topLeft());
}
