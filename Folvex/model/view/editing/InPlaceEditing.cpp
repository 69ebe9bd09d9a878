/*
 * Holds the one open in-place editor and carries typed text into the object. m_editor tells which
 * state is in use: a text box types straight into m_session, while text and choice fields collect
 * their text in m_fieldText. Field text passes the field's rules and scripts as it is typed, then
 * the commit script, before commitField writes it to the field. open() starts by closing the
 * previous editor, and close() commits before it clears the shared state.
 */
#include "model/view/editing/InPlaceEditing.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/ChoiceValues.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldEvents.h"
#include "model/forms/TextFieldEditing.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>

#include <algorithm>

InPlaceEditing::InPlaceEditing(std::function<FieldEvents *()> events) : m_events(std::move(events)) { }

// With a field open, closing still asks m_events for the scripts, so whatever that callback
// reaches must outlive this object.
InPlaceEditing::~InPlaceEditing()
{
    close();
}

// Text boxes are told by their class, form fields first by class and then by kind, so open() can
// rely on a field editor meaning an RZPDFFormField.
InPlaceEditing::Editor InPlaceEditing::editorFor(const RZPDFImprint &imprint)
{
    if (dynamic_cast<const RZPDFTextImprint *>(&imprint))
        return Editor::textBox;
    // Check boxes and buttons take clicks, not an editor.
    if (!dynamic_cast<const RZPDFFormField *>(&imprint))
        return Editor::none;
    if (imprint.kind() == ImprintKind::textField)
        return Editor::textField;
    return imprint.kind() == ImprintKind::choiceField ? Editor::choice : Editor::none;
}

bool InPlaceEditing::open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype pageIndex, QPointF pagePoint,
                          int clickCount)
{
    // Must run before m_editor changes, since it uses the old editor, object and session. It also
    // runs when the new object opens no editor.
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
        // Counts outside 1 to 3 are pulled in: 0 acts as a single click, 5 as a triple one.
        m_session->click(pagePoint, std::clamp(clickCount, 1, 3));
    } else {
        const auto value = dynamic_cast<RZPDFFormField &>(*imprint).valueOrNil();
        // A list box's several chosen items travel as one text.
        const auto choice = std::dynamic_pointer_cast<RZPDFAnnotationWidgetChoice>(imprint);
        // A field without a value opens with an empty line.
        m_fieldText = choice ? choice->valueString() : value ? value->toString() : QString();
        m_fieldTextSelected = true;
    }
    return true;
}

void InPlaceEditing::setFieldText(const QString &text)
{
    m_fieldText = text;
    // Text set from outside leaves no selection, so the next type() appends instead of replacing.
    m_fieldTextSelected = false;
}

bool InPlaceEditing::type(const QString &text)
{
    switch (m_editor) {
    case Editor::textBox:
        m_session->insertText(text);
        return true;
    case Editor::textField:
        // With "abc" just opened and selected, the range is 0 to 3 and typing replaces it; after
        // that it is the empty range at the end. The true returned means an editor took the input,
        // even if the change was refused.
        replaceFieldText(m_fieldTextSelected ? 0 : m_fieldText.size(), m_fieldText.size(), text);
        return true;
    case Editor::choice:
    case Editor::none:
        break;
    }
    return false;
}

std::optional<qsizetype> InPlaceEditing::replaceFieldText(qsizetype start, qsizetype end, const QString &change)
{
    if (m_editor != Editor::textField && !takesTypedText())
        return std::nullopt;
    start = std::clamp<qsizetype>(start, 0, m_fieldText.size());
    // Clamped against the start already corrected, so the range cannot run backwards: in "abcd",
    // start 6 and end 2 become 4 and 4, an insertion at the end.
    end = std::clamp<qsizetype>(end, start, m_fieldText.size());
    // The field's own rules come first, so the script is not asked about a change they refuse.
    if (!TextFieldEditing::admits(TextFieldEditing::rulesOf(m_imprint->pdfImprint()), m_fieldText, start, end, change))
        return std::nullopt;
    FieldEvents *events = fieldEvents();
    const auto replacement = events ? events->typed(m_imprint, change, m_fieldText, start, end) : change;
    if (!replacement)
        return std::nullopt;
    setFieldText(QString(m_fieldText).replace(start, end - start, *replacement));
    // Counts the text actually inserted, which the script may have altered. Replacing [1, 3) of
    // "abcd" with "X" gives "aXd" and caret 2; an empty replacement deletes the range and leaves
    // the caret at start.
    return start + replacement->size();
}

bool InPlaceEditing::takesTypedText() const
{
    const auto field = std::dynamic_pointer_cast<RZPDFAnnotationWidgetChoice>(m_imprint);
    return m_editor == Editor::choice && field && field->choice()->combo() && field->choice()->allowEdit();
}

bool InPlaceEditing::chooseRows(const QList<qsizetype> &rows)
{
    const auto field = std::dynamic_pointer_cast<RZPDFAnnotationWidgetChoice>(m_imprint);
    if (m_editor != Editor::choice || !field)
        return false;
    const auto choice = field->choice();
    const QString stored = field->valueString();
    // Options already held are skipped below: if A is held and the rows are A and B, only B goes
    // to the script.
    const QStringList held = ChoiceValues::split(stored, choice->multiSelect());
    // Stands as the new value unless an editable combo box's script answers with another one.
    QString value = field->valueOfRows(rows);
    FieldEvents *events = fieldEvents();
    for (const qsizetype row : rows) {
        const QString exported = choice->exportValueForIndex(row);
        if (!events || row < 0 || row >= choice->numberOfItems() || held.contains(exported))
            continue;
        const QString name = choice->valueForItemAtIndex(row);
        // The editable combo box's script sees its text become the name; the others' the stored value.
        const auto taken = events->chose(m_imprint, name, exported, takesTypedText() ? name : stored);
        if (!takesTypedText())
            continue;
        if (!taken) {
            // Returning here skips commitField, so the field itself is not touched.
            m_fieldText = stored;
            m_fieldTextSelected = true;
            return false;
        }
        value = *taken;
    }
    setFieldText(value);
    return commitField();
}

bool InPlaceEditing::commitField()
{
    auto *field = dynamic_cast<RZPDFFormField *>(m_imprint.get());
    const auto name = m_imprint ? m_imprint->fieldName() : std::nullopt;
    // Nothing to commit counts as success; false is kept for a refusal by the script.
    if ((m_editor != Editor::textField && m_editor != Editor::choice) || !field || !name)
        return true;
    const QString stored = field->valueOrNil().value_or(QVariant()).toString();
    // Unchanged text returns before the commit script, the redraw and the edited mark.
    if (stored == m_fieldText)
        return true;
    FieldEvents *events = fieldEvents();
    const auto value = events ? events->committed(m_imprint, m_fieldText) : m_fieldText;
    if (!value) {
        m_fieldText = stored;
        m_fieldTextSelected = true;
        return false;
    }
    // The line keeps the value rather than the formatted text, so the next commit compares like
    // with like. The formatted text is handed over separately, for display.
    m_fieldText = *value;
    field->setFieldName(*name, *value, events ? events->shown(m_imprint, *value) : *value);
    if (const auto page = m_imprint->page()) {
        page->pageChanged();
        if (const auto document = page->document())
            document->setDocumentEdited(true);
    }
    return true;
}

void InPlaceEditing::close()
{
    // A refusal does not keep the editor open; the stored value simply stays. Commit and blur both
    // need m_imprint, so they come before the resets. Calling close() again does nothing, as no
    // editor or session is left.
    commitField();
    if (FieldEvents *events = m_editor == Editor::textField || m_editor == Editor::choice ? fieldEvents() : nullptr)
        events->blurred(m_imprint);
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
