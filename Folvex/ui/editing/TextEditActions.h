#pragma once

#include "model/commands/Redaction.h"

#include <QList>
#include <QObject>
#include <functional>

class MouseDispatch;
class PageViewContext;
class QAction;
class QMenu;
class RZPDFDocDisplay;
class RZPDFDocument;

// The Edit menu's commands on the page text: Correct Text, Redact Block and Redact Erase of the selected text
// or of the text inside the selected rectangle, markup of the selected text and its removal, and
// links made from the web addresses and phone numbers of the whole text. They run the same
// model code as the command-line driver. Owned by the view. Main thread.
class TextEditActions : public QObject
{
    Q_OBJECT
public:
    TextEditActions(RZPDFDocDisplay &display, PageViewContext &context, MouseDispatch &dispatch,
                    std::function<void()> changed);

    // The items, or disabled titles without a document.
    static void addToMenu(QMenu *menu, TextEditActions *actions);

private:
    QAction *add(const QString &title, const QKeySequence &key, std::function<void()> command);
    void validate();
    // Correct Text: the selected lines become a text box, opened on the selected characters.
    void correctText();
    // Correct Recognized Text…: the selected characters, when they are recognised text, are
    // mended in a popup under them and drawn anew, still invisible, in their place.
    void correctRecognizedText();
    // The selection's first page with its characters, when they lie in recognised text; none.
    std::optional<Redaction::Target> recognizedSelection() const;
    void redact(Redaction::Mode mode);
    // The selected text as redaction targets: each page of a text selection with its own
    // characters, or the rectangle of a rectangular one in engine page space.
    QList<Redaction::Target> selectedTargets() const;
    // The document when it lets its annotations change; otherwise says so and answers none.
    std::shared_ptr<RZPDFDocument> annotatableDocument() const;
    void mark(int kind);
    void removeMarkup();
    void createLinks();

    RZPDFDocDisplay &m_display;
    PageViewContext &m_context;
    MouseDispatch &m_dispatch;
    std::function<void()> m_changed;
    QList<QAction *> m_items;
    QList<QAction *> m_selectionActions;
    QAction *m_links = nullptr;
    QAction *m_correctRecognized = nullptr;
};
