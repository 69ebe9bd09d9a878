/*
 * Reads and changes the font, underline and alignment of text, in the open text editor if there is
 * one and otherwise in the selected text boxes. Reading and changing both ask for the session
 * first and turn to the selection only when there is none. A change to boxes goes through
 * changeTextBoxes, which edits clones and hands them to ObjectEditCommands as values of the
 * property that textContent describes. That property clones both when it reads and when it writes,
 * so a box never works on a document that is also held as a value.
 */
#include "model/commands/FontController.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/style/FontBarModel.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QTextBlock>
#include <algorithm>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using Text = std::shared_ptr<const QTextDocument>;

// A text box's whole text as a value: each write installs a copy, so a value kept for undo
// never changes.
const StyleProperty<Text> &textContent()
{
    // Built once, on the first call, and shared by later writes.
    static const StyleProperty<Text> property{
        "FolvexMenuSetFont", "text",
        [](const RZPDFImprint &object) -> std::optional<std::optional<Text>> {
            // The outer optional is empty for an object that is not a text box; for a text box the
            // inner one holds the text.
            const auto *box = dynamic_cast<const RZPDFTextImprint *>(&object);
            if (!box)
                return std::nullopt;
            return std::optional<Text>(Text(box->textStorage().clone()));
        },
        [](RZPDFImprint &object, const std::optional<Text> &value) {
            // An empty value leaves the text as it is. The static_cast is valid only for a text
            // box, so this must run only on objects for which the reader above gave a value.
            if (value && *value)
                static_cast<RZPDFTextImprint &>(object).replaceTextStorage(
                    std::unique_ptr<QTextDocument>((*value)->clone()));
        }};
    return property;
}

// Holds only the font's own properties, so merging it leaves colour and underline in the text as
// they were.
QTextCharFormat fontFormat(const QFont &font)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    format.setFontStyleName(font.styleName());
    // A QFont sized in pixels reports -1 here. The size is then left out and the text keeps the
    // sizes it has.
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    return format;
}

QTextCharFormat underlineFormat(bool underline)
{
    QTextCharFormat format;
    format.setFontUnderline(underline);
    return format;
}

// Whether every character from `start` to `end` is underlined (the one at the caret when empty).
bool underlined(const QTextDocument &text, int start, int end)
{
    // An empty range has no fragments to test, so the cursor's own format answers.
    if (start == end) {
        // QTextCursor takes a non-const document; this one only reads from it.
        QTextCursor cursor(const_cast<QTextDocument *>(&text));
        cursor.setPosition(start);
        return cursor.charFormat().fontUnderline();
    }
    for (QTextBlock block = text.findBlock(start); block.isValid() && block.position() < end; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only fragments that overlap the range count. With start 5 and end 10, a fragment at
            // 0 of length 5 ends at 5 and is passed over. Empty paragraphs have no fragments and
            // so do not make the answer false.
            if (fragment.position() + fragment.length() > start && fragment.position() < end
                && !fragment.charFormat().fontUnderline())
                return false;
        }
    return true;
}

} // namespace

// Both references must outlive the controller. The session is asked for anew at each use, so the
// answers follow the editor as it opens and closes.
FontController::FontController(MouseDispatch &dispatch, ObjectEditCommands &commands,
                               std::function<TextEditSession *()> session)
    : m_dispatch(dispatch), m_commands(commands), m_session(std::move(session))
{
}

QList<std::shared_ptr<RZPDFTextImprint>> FontController::selectedTextBoxes() const
{
    QList<std::shared_ptr<RZPDFTextImprint>> boxes;
    for (const auto &object : m_dispatch.selection().items())
        if (auto box = std::dynamic_pointer_cast<RZPDFTextImprint>(object))
            boxes.append(box);
    return boxes;
}

std::optional<QFont> FontController::currentFont() const
{
    // Calling an empty std::function throws, so it is tested before the call.
    if (const TextEditSession *session = m_session ? m_session() : nullptr)
        return session->charFormat().font();
    const auto boxes = selectedTextBoxes();
    if (boxes.isEmpty())
        return std::nullopt;
    QTextCursor cursor(&boxes.first()->textStorage());
    // QTextCursor reports the format of the character before it, so one step forward reads the
    // first character. In an empty text the cursor stays where it is and gives the format there.
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().font();
}

bool FontController::isSelectionUnderlined() const
{
    if (const TextEditSession *session = m_session ? m_session() : nullptr)
        return session->charFormat().fontUnderline();
    const auto boxes = selectedTextBoxes();
    // all_of is true for an empty list, so having no boxes is ruled out first. characterCount
    // includes the final paragraph separator, hence the -1; an empty text gives the range 0 to 0.
    return !boxes.isEmpty() && std::all_of(boxes.cbegin(), boxes.cend(), [](const auto &box) {
        return underlined(box->textStorage(), 0, box->textStorage().characterCount() - 1);
    });
}

std::optional<Qt::Alignment> FontController::selectionAlignment() const
{
    if (const TextEditSession *session = m_session ? m_session() : nullptr)
        return session->blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    std::optional<Qt::Alignment> shared;
    for (const auto &box : selectedTextBoxes()) {
        for (QTextBlock block = box->textStorage().begin(); block.isValid(); block = block.next()) {
            // Masked to the horizontal flags, so paragraphs that differ only in vertical flags
            // still count as equal.
            const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            if (shared && *shared != alignment)
                return std::nullopt;
            shared = alignment;
        }
    }
    return shared;
}

void FontController::refresh(FontBarModel &model) const
{
    const bool enabled = FontBarModel::shouldEnableControls(isEditing(), true, hasAtLeastOneTextItemSelected());
    // The model gets its own font back when no font is found, so the shown font does not jump.
    model.reflectFont(currentFont().value_or(model.currentFont()), enabled);
    model.reflectUnderline(enabled && isSelectionUnderlined());
    model.reflectAlignment(enabled ? selectionAlignment() : std::nullopt);
}

void FontController::changeTextBoxes(const char *actionKey, const std::function<void(QTextCursor &)> &change)
{
    const auto document = m_dispatch.context().document();
    const auto boxes = selectedTextBoxes();
    // Leaves before an undo group is opened, so a refused change adds no empty step.
    if (boxes.isEmpty() || !document || !document->permissions().canModify())
        return;
    PropertyWrite<Text> write;
    for (const auto &object : m_dispatch.selection().items()) {
        write.objects.append(object);
        const auto *box = dynamic_cast<const RZPDFTextImprint *>(object.get());
        if (!box)
            continue;
        // The change runs on a clone, so the box keeps its present text until setStylesOfSelection
        // writes the new one.
        std::shared_ptr<QTextDocument> copy(box->textStorage().clone());
        QTextCursor cursor(copy.get());
        cursor.select(QTextCursor::Document);
        change(cursor);
        write.values.append(Text(copy));
    }
    qbpdf::UndoManager &undo = m_dispatch.context().undoManager();
    undo.beginUndoGrouping();
    m_commands.setStylesOfSelection(textContent(), write);
    // textContent carries the font command's key for all three callers, so the caller's own key is
    // set after the write, while the group is still open.
    undo.setActionName(QString::fromLatin1(actionKey));
    undo.endUndoGrouping();
}

void FontController::changeFont(const QFont &font)
{
    const QTextCharFormat format = fontFormat(font);
    if (TextEditSession *session = m_session ? m_session() : nullptr) {
        session->mergeCharFormat(format);
        return;
    }
    // The lambda may hold the format by reference because changeTextBoxes runs it before
    // returning.
    changeTextBoxes("FolvexMenuSetFont", [&format](QTextCursor &cursor) { cursor.mergeCharFormat(format); });
}

void FontController::underlineSelection(bool underline)
{
    const QTextCharFormat format = underlineFormat(underline);
    if (TextEditSession *session = m_session ? m_session() : nullptr) {
        session->mergeCharFormat(format);
        return;
    }
    changeTextBoxes("FolvexMenuUnderline", [&format](QTextCursor &cursor) { cursor.mergeCharFormat(format); });
}

void FontController::setAlignment(Qt::Alignment alignment)
{
    if (TextEditSession *session = m_session ? m_session() : nullptr) {
        session->setAlignment(alignment);
        return;
    }
    // Only the alignment is set, so the merge keeps the paragraphs' other block properties, such
    // as indents and spacing.
    QTextBlockFormat format;
    format.setAlignment(alignment);
    changeTextBoxes("FolvexMenuAlign", [&format](QTextCursor &cursor) { cursor.mergeBlockFormat(format); });
}
