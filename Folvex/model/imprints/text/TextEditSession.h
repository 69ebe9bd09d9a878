#pragma once

#include "model/imprints/text/RZBezierPathFlattener.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QTextCursor>
#include <memory>

class QBPDFColor;
class QPainter;
class RZPDFTextImprint;
namespace qbpdf {
class UndoManager;
}

// In-place editing of a text box, without widgets: caret and selection, selection by
// character, word or paragraph, arrow movement, typing, paste, style changes, and what a
// view draws (line paths, glyph quadrilaterals, caret and selection bands). Points are in
// imprint space; the box may be turned or mirrored. While the session runs the box fits
// itself to its text but renders only when the session ends. Main thread only.
class TextEditSession : public QObject
{
    Q_OBJECT
public:
    enum class Key { Left, Right, Up, Down, Home, End, Backspace, Delete, Return };

    explicit TextEditSession(std::shared_ptr<RZPDFTextImprint> imprint);
    ~TextEditSession() override;

    RZPDFTextImprint &imprint() const { return *m_imprint; }
    // Ends the session: the box renders its text again (also done when the session goes).
    void commit();

    // --- Selection ---
    // A click at `point`: 1 places the caret, 2 selects the word, 3 the paragraph.
    void click(QPointF point, int count = 1, bool extend = false);
    // The character index at `point` (the nearest caret position).
    int indexAt(QPointF point) const;
    void setSelection(int anchor, int position);
    void selectAll();
    int selectionStart() const { return m_cursor.selectionStart(); }
    int selectionEnd() const { return m_cursor.selectionEnd(); }
    int position() const { return m_cursor.position(); }
    QString selectedText() const;

    // --- Editing ---
    void key(Key key, bool extend = false);
    void insertText(const QString &text);
    void paste(const QString &text) { insertText(text); }
    // Undoes the last step of the box's document (of the session's own steps for a box on no
    // page); each change of the text is one step, a run of typing one change.
    void undo();
    // The manager the text's steps are registered with.
    qbpdf::UndoManager &undoManager() const { return *m_undoManager; }
    // Style of the selection (of what is typed next without one).
    void setColor(const QBPDFColor &color);
    void setAlpha(double alpha);
    void setFontFamily(const QString &family);
    void setFontSize(double size);
    // Alignment of the paragraphs the selection touches.
    void setAlignment(Qt::Alignment alignment);
    // Any character style (font, underline) for the selection.
    void mergeCharFormat(const QTextCharFormat &format);
    // The style at the caret, and of its paragraph.
    QTextCharFormat charFormat() const { return m_cursor.charFormat(); }
    QTextBlockFormat blockFormat() const { return m_cursor.blockFormat(); }

    // --- What a view draws (imprint space) ---
    // One baseline path per laid-out line, in the text's own frame (see lineToImprint()).
    QList<RZBezierPathFlattener> linePaths() const;
    // The quadrilateral a character covers.
    QPolygonF glyphQuad(int index) const;
    // The caret drawn: none while text is selected.
    QPainterPath caretPath() const;
    // Where the caret is, the selection's moving end while text is selected.
    QPainterPath caretLine() const;
    // One band per line the selection crosses.
    QPainterPath selectionPath() const;
    // Draws the box's text, the selection and the caret in imprint space transformed by the
    // painter's current transform (the text through the same routine the saved file uses).
    void paint(QPainter &painter, bool showCaret) const;

signals:
    // Queued after each edit: the page redraws, the window refits.
    void textWasEdited();

private:
    // The caret rectangle at `index` in the text's frame.
    QRectF caretRect(int index) const;
    void edited();
    // Registers the text's newest change (or, redoing, its undo) as a step of the manager.
    static void registerTextStep(qbpdf::UndoManager &manager, const std::weak_ptr<RZPDFTextImprint> &box,
                                 const QPointer<TextEditSession> &session, bool redo);

    std::shared_ptr<RZPDFTextImprint> m_imprint;
    QTextCursor m_cursor;
    bool m_committed = false;
    std::unique_ptr<qbpdf::UndoManager> m_ownUndoManager;
    qbpdf::UndoManager *m_undoManager = nullptr;
};
