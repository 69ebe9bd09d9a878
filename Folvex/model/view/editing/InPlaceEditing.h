#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FieldEvents;
class RZPDFImprint;
class TextEditSession;

// Which editor a page object opens over itself, and what typing into it does, without widgets;
// one editor at a time. A text box gets an editing session, the click placing the caret (two or
// three clicks select a word or paragraph), and draws no text of its own while the session runs;
// a text field gets a line holding its value, all of it selected, which becomes the field's value
// once the line is done with; a choice field holds its value (an export value) the same way, the
// view offering its options. The field's scripts (FieldEvents) see each change typed into the
// line and the value it commits, and may refuse them; its format script gives what the field
// then shows. Other objects open none. The page view lays its text view or line over what this
// holds; the command-line driver types into it. Main thread.
class InPlaceEditing
{
public:
    enum class Editor { none, textBox, textField, choice };

    // The editor the object opens.
    static Editor editorFor(const RZPDFImprint &imprint);

    // `events` gives the scripts of the document being edited (none runs none); asked each time,
    // so a view that changes documents hands out the new document's.
    explicit InPlaceEditing(std::function<FieldEvents *()> events = {});
    ~InPlaceEditing();
    InPlaceEditing(const InPlaceEditing &) = delete;
    InPlaceEditing &operator=(const InPlaceEditing &) = delete;

    // Closes the open editor, then opens the object's with the press at `pagePoint` (page space
    // of page `pageIndex`); false, with nothing open, for an object without an editor.
    bool open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype pageIndex, QPointF pagePoint, int clickCount);
    Editor editor() const { return m_editor; }
    bool isEditing(const RZPDFImprint &imprint) const { return m_imprint.get() == &imprint; }
    // The edited object and its page; none and -1 without an editor.
    const std::shared_ptr<RZPDFImprint> &imprint() const { return m_imprint; }
    qsizetype pageIndex() const { return m_pageIndex; }
    // The text box's session; none for a field.
    TextEditSession *session() const { return m_session.get(); }

    // The text field's line, or the choice field's export value; a view with a control of its own
    // hands its text over here.
    const QString &fieldText() const { return m_fieldText; }
    void setFieldText(const QString &text);
    // Typing: at the box's caret, or into the line in place of its selection. False without an
    // editor.
    bool type(const QString &text);
    // `change` typed in place of [start, end) of the line, as the field's length limit, its lines
    // and its keystroke script allow: where the caret goes after it; none, with the line
    // unchanged, when refused.
    std::optional<qsizetype> replaceFieldText(qsizetype start, qsizetype end, const QString &change);
    // Option rows of the choice field chosen (a list's selection, a drop-down's item): the
    // field's keystroke script sees each newly chosen option. An editable combo box takes what
    // the script makes of it and keeps its value when the script refuses; other fields take
    // the options as chosen. The value then commits as commitField does; false when refused.
    bool chooseRows(const QList<qsizetype> &rows);
    // The line's text becomes the field's value when it differs and the field's scripts accept
    // it: the page is redrawn and the document marked edited. A refused text gives way to the
    // stored value again (false). The line stays open.
    bool commitField();
    // Closes the editor, keeping what was typed.
    void close();

private:
    // An editable combo box: its text is typed as a text field's.
    bool takesTypedText() const;
    FieldEvents *fieldEvents() const { return m_events ? m_events() : nullptr; }

    std::function<FieldEvents *()> m_events;
    std::shared_ptr<RZPDFImprint> m_imprint;
    qsizetype m_pageIndex = -1;
    Editor m_editor = Editor::none;
    std::unique_ptr<TextEditSession> m_session;
    QString m_fieldText;
    // The whole line is selected, as it is when the field opens: typing replaces it.
    bool m_fieldTextSelected = false;
};
