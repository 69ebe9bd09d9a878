#pragma once

#include "model/annotations/RZNoteController.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QBPDFAnnotationPopup;
class RZPDFAnnotation;
class RZPDFDocument;
class RZPDFPage;

// The floating note window of one annotation, without widgets: where it stands on the page (page
// space, y up, the frame including the 10-point shadow margin at the right and bottom), what
// the user typed, and what opening, moving, sizing, closing and deleting write into the
// engine annotation and its pop-up (/Contents, /T, /M, the pop-up's /Rect and /Open). The
// window widget and the command-line driver both work through it. Main thread.
class NoteWindowModel : public RZNoteController, public std::enable_shared_from_this<NoteWindowModel>
{
public:
    // The note text area's size when a window is first built; the frame adds the title bar,
    // border and shadow margin around it.
    static constexpr QSizeF kNoteViewSize{200, 130};
    static constexpr QSizeF kFrameGrowth{12, 33};
    static constexpr QSizeF kMinimumSize{80, 60};
    // How far the window may pass the page's left and right edges.
    static constexpr double kSideRoom = 150;
    // Where a press lands, in the window's own coordinates (origin bottom left, y up).
    enum class Region { body, title, close, remove, sizeBox };

    struct Options
    {
        // The author committed text gets: the user's name, or empty when names are not added.
        QString author;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    // The window of `annotation`, which must be on a page; the annotation holds it from now on.
    static std::shared_ptr<NoteWindowModel> controllerFor(const std::shared_ptr<RZPDFAnnotation> &annotation,
                                                          const Options &options);

    // --- RZNoteController ---
    QString noteText() const override { return m_text; }
    bool isHidden() const override { return !m_shown; }
    bool commitTextChange() override;

    // A double click on the annotation: turns the pop-up's open state over, then shows or
    // closes the window to match.
    void toggleByClick();
    // Shows the window of a note stored open (its page was drawn), without changing the state.
    void showIfOpen();
    bool isShown() const { return m_shown; }
    // Frame in page space.
    QRectF frame() const { return m_frame; }
    bool isEditable() const;
    // The text as typed; ignored while the note is read-only.
    void setText(const QString &text);

    // The area the window may move in: the page widened by 150 points left and right.
    QRectF allowedArea() const;
    static Region regionAt(const QSizeF &frameSize, QPointF inWindow);
    // Where a title drag by `delta` from `start` puts the window, kept inside `allowed`.
    static QRectF movedFrame(const QRectF &start, QPointF delta, const QRectF &allowed);
    // Where a size-box drag by `delta` from `start` puts the window: at least 80 × 60, kept
    // inside `allowed`, the top edge staying.
    static QRectF resizedFrame(const QRectF &start, QPointF delta, const QRectF &allowed);
    // A finished drag: stores the frame into the pop-up's rectangle. Like opening and closing,
    // not an edit: only committed text counts as a change.
    void setFrameByUser(const QRectF &frame);

    // Close control, Escape, a double click on a shown note: commits, closes the pop-up; counts
    // a change when the text changed.
    void close();
    // Delete control: a sticky note leaves its page; for other annotations the pop-up does.
    void deleteNote();
    // The annotation lets go of the window (it leaves its page, the document closes).
    void release();

    // How many changes the window counted on the document.
    int changeCount() const { return m_changes; }
    // The annotation's text from a script: into the window while it is shown, else straight
    // into the annotation.
    void setContentsFromScript(const QString &text);

    std::shared_ptr<RZPDFAnnotation> annotation() const { return m_annotation.lock(); }
    // Told whenever the window is shown, hidden, moved or its text replaced.
    void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    NoteWindowModel(const std::shared_ptr<RZPDFAnnotation> &annotation, const Options &options);
    std::shared_ptr<RZPDFPage> page() const;
    std::shared_ptr<RZPDFDocument> document() const;
    std::shared_ptr<QBPDFAnnotationPopup> enginePopup(bool create) const;
    QPointF pageOrigin() const;
    bool canModifyAnnotations() const;
    void show();
    void placeFirstTime(QBPDFAnnotationPopup &popup);
    // Keeps the window's place in the pop-up's rectangle.
    void savePopUpRect();
    // Commits the text, keeps the place and closes, counting a change when the text changed.
    void commitAndClose();
    void finishClosing(bool textChanged);
    void countChange();
    void changed() const;

    std::weak_ptr<RZPDFAnnotation> m_annotation;
    Options m_options;
    QRectF m_frame{QPointF(0, 0), kNoteViewSize + kFrameGrowth};
    QString m_text;
    bool m_shown = false;
    int m_changes = 0;
    std::function<void()> m_observer;
};
