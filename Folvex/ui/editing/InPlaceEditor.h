#pragma once

#include "model/view/editing/InPlaceEditing.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>

class QWidget;
class QLineEdit;
class QListWidget;
class QBPDFAnnotationWidgetChoice;
class RZPDFDocDisplay;
class RZPDFImprint;

// The widgets over the editor a page object opens in the page view (InPlaceEditing decides which
// and holds what is typed): a text box's text view over its editing session, a text field's line
// of text, a choice field's list or drop-down of its options. They follow scrolling, zooming and the box growing with its text; closing them keeps
// what was typed. What is typed into a line goes through the field's scripts, the view's form
// script bridge. Main thread.
class InPlaceEditor : public QObject
{
    Q_OBJECT
public:
    explicit InPlaceEditor(RZPDFDocDisplay &display);
    ~InPlaceEditor() override;

    // Opens the object's editor with the caret at `pagePoint` (page space of page `index`),
    // selecting a word or paragraph for two or three clicks; objects without one are left alone.
    void open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint, int clickCount);
    bool isEditing(const RZPDFImprint &imprint) const { return m_editing.isEditing(imprint); }
    QWidget *editor() const { return m_editor; }
    // The open text box's editing session; none.
    TextEditSession *session() const { return m_editing.session(); }
    void close();

Q_SIGNALS:
    // Tab or Shift-Tab (`backwards`) in a field's control: the keyboard moves on to another field.
    void tabPressed(bool backwards);
    // The text box's view asked for the page view's context menu at `globalPosition`.
    void contextMenuAsked(QPoint globalPosition);

protected:
    // Keys typed into a field's line become changes its scripts may refuse or rewrite.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openTextBox();
    void openTextField();
    // A text field's line shows the field's font as the page does.
    void showFieldFont(QLineEdit &line);
    // A list box's list, or a combo box's drop-down (typing into it when the field allows).
    void openChoice();
    // A list of several chosen items: every change of the selection is the field's value.
    QListWidget *multipleChoiceList(const QStringList &names, const std::shared_ptr<QBPDFAnnotationWidgetChoice> &choice);
    // Places the editor over the object as the view now shows it.
    void place();
    // Page space of the edited page to viewport pixels.
    QTransform pageToViewport() const;

    RZPDFDocDisplay &m_display;
    InPlaceEditing m_editing;
    QPointer<QWidget> m_editor;
    // Set as the view goes: its scripts are gone before its children.
    bool m_displayGoing = false;
};
