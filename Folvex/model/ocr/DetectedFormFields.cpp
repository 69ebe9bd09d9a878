/*
 * Turns the items the helper found on one page into form field imprints and adds them in a single
 * call. Each item is put in reading order, given an unused name, carried from the frame the helper
 * read into the page's own space, and built as a check box or a text field. Nothing touches the
 * document's pages until every field of the batch exists.
 */
#include "model/ocr/DetectedFormFields.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/FieldNames.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/tools/FormFieldTools.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Both distances are in points, measured in the frame the helper read.
constexpr double kSameLine = 3;
constexpr double kCheckBoxLift = 1.8;

std::shared_ptr<RZPDFImprint> checkBox(const std::shared_ptr<RZPDFPage> &page, const QRectF &rect, const QString &name)
{
    const auto widget = QBPDFAnnotationWidgetButton::initCheckbox(name, rect, u"TRUE"_s, page->pdfPage(), false);
    widget->setValue(nullptr);
    return FormFieldTools::placedField(ImprintKind::buttonField, widget, page, rect);
}

// The field is first made at a corner with its own default size, then stretched to the found
// rectangle before it is finished.
std::shared_ptr<RZPDFImprint> textField(const std::shared_ptr<RZPDFPage> &page, const QRectF &rect, const QString &name,
                                        bool multiline)
{
    const auto field = FormFieldTools::namedTextField(page, rect.topLeft(), name);
    if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(field->pdfImprint()))
        widget->setMultiline(multiline);
    field->geometry().setRectControlPointsOrigin(rect.topLeft(), rect.bottomRight(), 0);
    FormFieldTools::finish(*field, true);
    return field;
}

} // namespace

void DetectedFormFields::sortIntoReadingOrder(QList<OcrFormField> &items)
{
    // Lines are formed first, top down, each from the boxes near its first one: "near" compared
    // pair by pair is no ordering (a~b and b~c without a~c), which sorting needs.
    std::stable_sort(items.begin(), items.end(),
                     [](const OcrFormField &a, const OcrFormField &b) { return a.rect.y() > b.rect.y(); });
    for (auto line = items.begin(); line != items.end();) {
        // Each item is compared with the line's first one, not its neighbour: bottoms at 700, 698
        // and 696 give the lines {700, 698} and {696}. The first item is 0 away from itself, so
        // `end` moves on and the loop ends.
        const double top = line->rect.y();
        const auto end = std::find_if(line, items.end(),
                                      [top](const OcrFormField &item) { return top - item.rect.y() > kSameLine; });
        std::stable_sort(line, end,
                         [](const OcrFormField &a, const OcrFormField &b) { return a.rect.x() < b.rect.x(); });
        line = end;
    }
}

QList<std::shared_ptr<RZPDFImprint>> DetectedFormFields::add(RZPDFDocument &document, qsizetype index,
                                                             QList<OcrFormField> items, qint64 turn)
{
    // The index is checked before the page is fetched with it.
    if (items.isEmpty() || index < 0 || index >= document.pageCount())
        return {};
    const auto page = document.pageAtIndex(index);
    const auto toPage = OcrTextLayer::readToPage(*page, turn);
    if (!toPage)
        return {};
    sortIntoReadingOrder(items);
    QStringList used = document.widgetNames();
    QList<std::shared_ptr<RZPDFImprint>> fields;
    for (const OcrFormField &item : items) {
        const bool box = item.type == OcrFormField::Type::checkBox;
        const QString name = FieldNames::generate(box ? u"Checkbox"_s : u"TextField"_s, used);
        // The new fields join the document only after the loop, so names given in this batch must
        // be recorded here to stay unique.
        used.append(name);
        // The box is lifted as the helper saw the page, then carried onto the page.
        const QRectF found = item.rect.normalized();
        const QRectF rect = toPage->mapRect(found.translated(0, box ? kCheckBoxLift : 0));
        // Lines of text run across the frame they were found in, however the page is shown.
        fields.append(box ? checkBox(page, rect, name)
                          : textField(page, rect, name, found.height() > 1.5 * FormFieldTools::kTextFontSize));
    }
    PageObjectEdits::addItems(document.undoManager(), page, fields, nullptr);
    document.undoManager().setActionName(QCoreApplication::translate("DetectedFormFields", "Create Form Fields"));
    document.setDocumentEdited(true);
    return fields;
}
