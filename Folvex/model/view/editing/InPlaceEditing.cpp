#include "model/view/editing/InPlaceEditing.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"

#include <algorithm>

InPlaceEditing::InPlaceEditing() = default;

InPlaceEditing::~InPlaceEditing()
{
    close();
}

InPlaceEditing::Editor InPlaceEditing::editorFor(const RZPDFImprint &imprint)
{
    if (dynamic_cast<const RZPDFTextImprint *>(&imprint))
        return Editor::textBox;
    // Check boxes, buttons and lists take clicks, not typing.
    if (imprint.kind() == ImprintKind::textField && dynamic_cast<const RZPDFFormField *>(&imprint))
        return Editor::textField;
    return Editor::none;
}

bool InPlaceEditing::open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype pageIndex, QPointF pagePoint,
                          int clickCount)
{
    close();
    m_editor = imprint ? editorFor(*imprint) : Editor::none;
    if (m_editor == Editor::none)
        return false;
    m_imprint = imprint;
    m_pageIndex = pageIndex;
    if (m_editor == Editor::textBox) {
        const auto box = std::static_pointer_cast<RZPDFTextImprint>(imprint);
        m_session = std::make_unique<TextEditSession>(box);
        box->setEditedInPlace(true);
        m_session->click(pagePoint, std::clamp(clickCount, 1, 3));
    } else {
        const auto value = dynamic_cast<RZPDFFormField &>(*imprint).valueOrNil();
        m_fieldText = value ? value->toString() : QString();
        m_fieldTextSelected = true;
    }
    return true;
}

void InPlaceEditing::setFieldText(const QString &text)
{
    m_fieldText = text;
    m_fieldTextSelected = false;
}

bool InPlaceEditing::type(const QString &text)
{
    switch (m_editor) {
    case Editor::textBox:
        m_session->insertText(text);
        return true;
    case Editor::textField:
        setFieldText(m_fieldTextSelected ? text : m_fieldText + text);
        return true;
    case Editor::none:
        break;
    }
    return false;
}

void InPlaceEditing::commitField()
{
    auto *field = dynamic_cast<RZPDFFormField *>(m_imprint.get());
    const auto name = m_imprint ? m_imprint->fieldName() : std::nullopt;
    if (m_editor != Editor::textField || !field || !name)
        return;
    if (field->valueOrNil().value_or(QVariant()).toString() == m_fieldText)
        return;
    field->setFieldName(*name, m_fieldText);
    if (const auto page = m_imprint->page()) {
        page->pageChanged();
        if (const auto document = page->document())
            document->setDocumentEdited(true);
    }
}

void InPlaceEditing::close()
{
    commitField();
    if (m_session) {
        m_session->imprint().setEditedInPlace(false);
        m_session->commit();
    }
    m_session.reset();
    m_imprint.reset();
    m_pageIndex = -1;
    m_editor = Editor::none;
    m_fieldText.clear();
    m_fieldTextSelected = false;
}
