#include "writer/SubmitButtons.h"

#include "document/ParsedAhead.h"
#include "writer/ListedWidgets.h"
#include "writer/QBPDFEdition.h"
#include "writer/StoredArray.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace qbpdf {

SubmitButtons::SubmitButtons(const std::shared_ptr<QBPDFDocument> &document, SourceScans &scans)
{
    const EditionNames names = currentEditionNames();
    m_documentIDName = names.documentIDField;
    m_documentTitleName = names.documentTitleField;
    // Widgets of the file are fields of its form: only when one of the form's fields may be a
    // button or an identity field are the pages' Annots looked through (and the pages holding
    // one read). Annotations read (and made) in this session are always looked at.
    const auto catalog = document->rootObject();
    const auto form = catalog ? catalog->dictionaryFor(u"AcroForm"_s) : nullptr;
    const bool formMayHoldOne = form && formMayHoldSurveyedWidget(form);
    ListedWidgets listed(document, scans);
    for (const auto &page : document->pages()) {
        if (!page->processedAnnotations() && !(formMayHoldOne && mayHoldSurveyedWidget(listed, page)))
            continue;
        for (const auto &annotation : page->annotationImprints())
            if (const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation))
                survey(widget);
    }
}

bool SubmitButtons::formMayHoldSurveyedWidget(const std::shared_ptr<QBPDFObjectDictionary> &form) const
{
    // Level by level, each level's fields parsed on a few threads first.
    QBPDFArrayList level = storedArrayElements(form, u"Fields"_s);
    QSet<quint32> walked; // a tree whose kids lead back up is walked once
    while (!level.isEmpty()) {
        ParsedAhead::dictionaries(level);
        QBPDFArrayList next;
        for (const QBPDFObjectPtr &entry : std::as_const(level)) {
            const auto field = entry ? entry->resolvedDictionary() : nullptr;
            if (!field || walked.contains(field->objectNumber()))
                continue;
            if (field->objectNumber() != 0)
                walked.insert(field->objectNumber());
            const QString name = QBPDFStringValueOf(field->object(u"T"_s));
            if (field->object(u"FolvexFlags"_s) || isSurveyedName(name) || name == m_documentIDName || name == m_documentTitleName)
                return true;
            next.append(storedArrayElements(field, u"Kids"_s));
        }
        level = next;
    }
    return false;
}

bool SubmitButtons::isSurveyedName(const QString &name) const
{
    // A widget below parent fields has only the last part of its full name.
    return name == m_documentIDName.section(u'.', -1) || name == m_documentTitleName.section(u'.', -1);
}

bool SubmitButtons::mayHoldSurveyedWidget(ListedWidgets &listed, const std::shared_ptr<QBPDFPage> &page) const
{
    for (const auto &widget : listed.of(page))
        if (widget->object(u"FolvexFlags"_s) || isSurveyedName(QBPDFStringValueOf(widget->object(u"T"_s))))
            return true;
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
