#pragma once

#include <QFont>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class FontBarModel;
class MouseDispatch;
class ObjectEditCommands;
class RZPDFTextImprint;
class TextEditSession;

// Where the font bar's changes go: to the open text editor (its selection, or what is typed
// next), else to the selected text boxes, each change to all their text as one undo step. It
// also reads what the bar shows: the font, underline and alignment there. Main thread.
class FontController
{
public:
    // `session` answers the open text editor's session; none when no text box is edited.
    FontController(MouseDispatch &dispatch, ObjectEditCommands &commands, std::function<TextEditSession *()> session);

    bool isEditing() const { return m_session && m_session(); }
    bool hasAtLeastOneTextItemSelected() const { return !selectedTextBoxes().isEmpty(); }
    // The font where the editor's caret is, else at the start of the first selected text box.
    std::optional<QFont> currentFont() const;
    // Underlined when all the text (the editor's selection) is.
    bool isSelectionUnderlined() const;
    // The alignment the paragraphs share; none when they differ.
    std::optional<Qt::Alignment> selectionAlignment() const;

    // Shows in `model` what the bar shows for the text worked on now (the model's current font
    // where there is none).
    void refresh(FontBarModel &model) const;
    // The font's family, face, size, weight and slant for the text.
    void changeFont(const QFont &font);
    void underlineSelection(bool underline);
    void setAlignment(Qt::Alignment alignment);

private:
    QList<std::shared_ptr<RZPDFTextImprint>> selectedTextBoxes() const;
    // Runs `change` on a copy of each selected box's text, the copies replacing them as one step.
    void changeTextBoxes(const char *actionKey, const std::function<void(class QTextCursor &)> &change);

    MouseDispatch &m_dispatch;
    ObjectEditCommands &m_commands;
    std::function<TextEditSession *()> m_session;
};
