#include "model/view/editing/FieldFocus.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <algorithm>

std::shared_ptr<RZPDFImprint> FieldFocus::fieldAfter(const RZPDFDocument &document,
                                                     const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage)
{
    bool passed = !field;
    for (qint64 index = 0; index < std::min(maxPage, document.pageCount()); ++index) {
        const auto page = document.pageAtIndex(index);
        const RZPDFPage::Snapshot objects = page ? page->imprints() : nullptr;
        for (const auto &object : objects ? *objects : RZPDFPage::ImprintList()) {
            if (passed && object->storedForm().isFormWidget() && !object->storedForm().isHiddenForScreen())
                return object;
            passed = passed || object == field;
        }
    }
    return nullptr;
}

std::shared_ptr<RZPDFImprint> FieldFocus::firstField(const RZPDFDocument &document, const MouseDispatch &dispatch)
{
    const auto pdfDocument = document.pdfDocument();
    if (!pdfDocument || !pdfDocument->hasFields() || !dispatch.toolState().paletteItemFillsFormAndSelectsText()
        || dispatch.textSelection().stream().startChar != -1)
        return nullptr;
    return fieldAfter(document, nullptr, kFirstFieldPages);
}

std::optional<std::shared_ptr<RZPDFImprint>> FieldFocus::afterTab(const RZPDFDocument &document,
                                                                  const MouseDispatch &dispatch,
                                                                  const std::shared_ptr<RZPDFImprint> &current)
{
    if (!dispatch.toolState().paletteItemFillsFormAndSelectsText())
        return std::nullopt;
    return fieldAfter(document, current, document.pageCount());
}
