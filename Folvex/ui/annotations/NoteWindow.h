#pragma once

#include "model/view/notes/NoteWindowModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class RZPDFDocDisplay;

// The floating note window of an annotation over the page view: a child of the view's viewport
// placed through the page-to-view transform, so it follows scrolling and zooming. It paints
// the pale-yellow body, the title bar with its close and delete controls and the size box
// around the note's text; dragging the title moves it, the size box sizes it, Escape in the
// text closes it. What it does goes through the note window model. Main thread.
class NoteWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QColor kBodyColor{255, 251, 186};
    // The opening animation's length.
    static constexpr int kOpeningMilliseconds = 250;

    // The window of `annotation` on page `pageIndex` of the view, made on first use; a double
    // click opens or closes it.
    static NoteWindow *toggle(RZPDFDocDisplay &display, const std::shared_ptr<RZPDFAnnotation> &annotation,
                              qsizetype pageIndex);
    // The windows of the page's annotations whose pop-ups the file stores open.
    static void showStoredOpen(RZPDFDocDisplay &display, qsizetype pageIndex);
    const std::shared_ptr<NoteWindowModel> &model() const { return m_model; }
    QPlainTextEdit *textEdit() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NoteWindow(RZPDFDocDisplay &display, std::shared_ptr<NoteWindowModel> model, qsizetype pageIndex);
    // The annotation's window, made on first use.
    static NoteWindow *windowFor(RZPDFDocDisplay &display, const std::shared_ptr<RZPDFAnnotation> &annotation,
                                 qsizetype pageIndex);
    // Page space onto the viewport's pixels.
    QTransform pageToViewport() const;
    double scale() const;
    void place();
    void follow();
    void animateOpening();
    // The pointer in the window's own page-space coordinates (origin bottom left, y up).
    QPointF inWindow(QPointF widgetPoint) const;
    QRectF draggedFrame(QPointF globalPoint) const;

    RZPDFDocDisplay &m_display;
    std::shared_ptr<NoteWindowModel> m_model;
    qsizetype m_pageIndex;
    QPlainTextEdit *m_text;
    QRectF m_frame;
    bool m_wasShown = false;
    // The press: where it landed and where the window stood then.
    std::optional<NoteWindowModel::Region> m_pressed;
    QPointF m_pressAt;
    QRectF m_startFrame;
    QPointer<QLabel> m_snapshot;
};
