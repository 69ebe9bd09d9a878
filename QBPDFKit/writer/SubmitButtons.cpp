#include "writer/SubmitButtons.h"

#include "writer/QBPDFEdition.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

SubmitButtons::SubmitButtons(const std::shared_ptr<QBPDFDocument> &document)
{
    const EditionNames names = currentEditionNames();
    m_documentIDName = names.documentIDField;
    m_documentTitleName = names.documentTitleField;
    // Widgets of the file are fields of its form: without one, only annotations read (and
    // made) in this session can be buttons, and the pages' Annots are not looked through.
    const auto catalog = document->rootObject();
    const bool fileHasForm = catalog && catalog->dictionaryFor(u"AcroForm"_s);
    for (const auto &page : document->pages()) {
        if (!page->processedAnnotations() && !(fileHasForm && mayHoldSurveyedWidget(page)))
            continue;
        for (const auto &annotation : page->annotationImprints())
            if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation))
                survey(widget);
    }
}

bool SubmitButtons::mayHoldSurveyedWidget(const std::shared_ptr<QBPDFPage> &page) const
{
    const auto annots = page->pageDictionary() ? page->pageDictionary()->arrayFor(u"Annots"_s) : nullptr;
    for (const QBPDFObjectPtr &entry : annots ? annots->arrayValue() : QBPDFArrayList()) {
        const auto dictionary = entry ? entry->resolvedDictionary() : nullptr;
        if (!dictionary || QBPDFStringValueOf(dictionary->object(u"Subtype"_s)) != u"Widget"_s)
            continue;
        // A widget below parent fields has only the last part of its full name.
        const QString name = QBPDFStringValueOf(dictionary->object(u"T"_s));
        if (dictionary->object(u"FolvexFlags"_s) || name == m_documentIDName.section(u'.', -1)
            || name == m_documentTitleName.section(u'.', -1))
            return true;
    }
    return false;
}

void SubmitButtons::survey(const std::shared_ptr<QBPDFAnnotationWidget> &widget)
{
    const QString name = widget->fieldName();
    if (name.isEmpty())
        return;
    if (name == m_documentIDName)
        m_documentIDField = widget;
    else if (name == m_documentTitleName)
        m_documentTitleField = widget;
    const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(widget);
    if (!button || !button->isSubmitButton())
        return;
    if (button->FolvexFlags() & kIdentityFieldsFlag)
        m_wantsIdentityFields = true;
    if (button->FolvexFlags() & kInstructionPageFlag)
        m_instructionButtons.append(button);
}

void SubmitButtons::stopAskingForInstructionPage()
{
    for (const auto &button : m_instructionButtons) {
        button->setFolvexFlags(button->FolvexFlags() & ~kInstructionPageFlag);
        // Written at once: a button without a field name is not written as a field.
        button->annotDict()->setObject(u"FolvexFlags"_s, QBPDFMakeInteger(qint64(button->FolvexFlags())));
    }
    m_instructionButtons.clear();
}

}
