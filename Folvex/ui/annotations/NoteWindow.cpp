/*
 * Shows an annotation's note as a child widget of the page view's viewport and keeps it in step
 * with a shared note window model. Edits, clicks and finished drags go to the model, whose
 * observer runs follow(), and that copies text, frame and visibility back into the widget. The
 * frame is kept in page points with y up, and place() turns it into pixels whenever the view
 * scrolls, zooms or resizes. A window first appears through the opening animation, so the model
 * must report itself shown before anything is seen.
 */
#include "ui/annotations/NoteWindow.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Around the text, in page points: the title bar above, the border and shadow margin beside.
constexpr double kTextTop = 21;
// The right and bottom insets are the 10-point shadow margin plus a 1-point border. At scale 2 a
// window 400 pixels wide leaves 400 - (1 + 11) * 2 = 376 pixels for the text.
constexpr double kTextLeft = 1;
constexpr double kTextRight = 11;
constexpr double kTextBottom = 11;
constexpr double kShadowMargin = 10;
constexpr double kControlSize = 16;

} // namespace

NoteWindow::NoteWindow(RZPDFDocDisplay &display, std::shared_ptr<NoteWindowModel> model, qsizetype pageIndex)
    : QWidget(display.viewport()), m_display(display), m_model(std::move(model)), m_pageIndex(pageIndex),
      m_text(new QPlainTextEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(0.95);
    m_text->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, kBodyColor);
    palette.setColor(QPalette::Text, Qt::black);
    m_text->setPalette(palette);
    // Two filters: Escape is caught before the text edit handles it, and the viewport's resizes
    // are seen although this window only covers part of it.
    m_text->installEventFilter(this);
    display.viewport()->installEventFilter(this);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(m_text->toPlainText()); });
    connect(display.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(display.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(&display, &RZPDFDocDisplay::scaleFactorInViewChanged, this, [this] { place(); });
    // The title bar's colour depends on the focus of the text edit, a child, so a focus change has
    // to ask for this widget's repaint explicitly.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    m_model->setObserver([this] { follow(); });
    // Hidden explicitly, since Qt shows children along with their parent unless they were hidden
    // by a call.
    hide();
}

NoteWindow *NoteWindow::windowFor(RZPDFDocDisplay &display, const std::shared_ptr<RZPDFAnnotation> &annotation,
                                  qsizetype pageIndex)
{
    for (auto *window : display.viewport()->findChildren<NoteWindow *>(Qt::FindDirectChildrenOnly)) {
        // Both tests are needed: a window whose model is no longer the annotation's note
        // controller must not be reused, as follow() is about to close it.
        if (window->m_model->annotation() == annotation && annotation->noteController() == window->m_model)
            return window;
    }
    NoteWindowModel::Options options;
    options.author = QBPreferencesManager::sharedManager().nameToAddToAnnotation();
    return new NoteWindow(display, NoteWindowModel::controllerFor(annotation, options), pageIndex);
}

// Only the model is switched here. The window shows or hides when the model's observer calls
// follow().
NoteWindow *NoteWindow::toggle(RZPDFDocDisplay &display, const std::shared_ptr<RZPDFAnnotation> &annotation,
                               qsizetype pageIndex)
{
    NoteWindow *window = windowFor(display, annotation, pageIndex);
    window->m_model->toggleByClick();
    return window;
}

// Walks the page's imprints and skips those that are not annotations, do not support pop-ups or
// have no pop-up, so a window is made only where a pop-up is stored open. A missing document or an
// index outside 0 to pageCount() - 1 does nothing.
void NoteWindow::showStoredOpen(RZPDFDocDisplay &display, qsizetype pageIndex)
{
    const auto document = display.document();
    if (!document || pageIndex < 0 || pageIndex >= document->pageCount())
        return;
    const auto page = document->pageAtIndex(pageIndex);
    if (!page->hasImprints())
        return;
    for (const auto &imprint : *page->imprints()) {
        const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(imprint);
        const auto engine = annotation && annotation->supportsPopups() ? annotation->pdfAnnotation() : nullptr;
        const auto popup = engine ? engine->popup() : nullptr;
        if (popup && popup->isOpen())
            windowFor(display, annotation, pageIndex)->m_model->showIfOpen();
    }
}

// Qt applies the left factor first: a page point is moved by the page's origin in the view, then
// taken from the view to the viewport. With the page at (0, 800), point (10, 20) becomes (10, 820)
// before the second step.
QTransform NoteWindow::pageToViewport() const
{
    const QRectF page = m_display.layout().viewRectForPageNo(m_pageIndex);
    return QTransform::fromTranslate(page.x(), page.y()) * m_display.viewToViewport();
}

// The length of the transformed x unit vector, which rotation leaves alone. Zoom 2 turned by 90
// degrees has m11 = 0 and m12 = ±2, and still gives 2.
double NoteWindow::scale() const
{
    const QTransform transform = m_display.viewToViewport();
    return std::hypot(transform.m11(), transform.m12());
}

// Turns m_frame into pixels. The window's geometry is set first because the text's rectangle is
// computed from the new width() and height(). At scale 2 the text starts at (2, 42) in a 22-pixel
// font; the lower limit of 1 is there because Qt rejects a pixel size of zero.
void NoteWindow::place()
{
    const double s = scale();
    setGeometry(pageToViewport().mapRect(m_frame).toAlignedRect());
    m_text->setGeometry(QRectF(kTextLeft * s, kTextTop * s, width() - (kTextLeft + kTextRight) * s,
                               height() - (kTextTop + kTextBottom) * s)
                            .toRect());
    QFont font = m_text->font();
    font.setPixelSize(std::max(1, int(std::lround(11 * s))));
    m_text->setFont(font);
}

// Brings the widget in line with the model. It runs as the model's observer, also for changes that
// began in this window.
void NoteWindow::follow()
{
    const auto annotation = m_model->annotation();
    if (!annotation || annotation->noteController() != m_model) {
        // The observer holds a bare pointer to this window while the model is shared and may
        // outlive it, so it is cleared before close(), which deletes the window.
        m_model->setObserver({});
        close();
        return;
    }
    if (!m_model->isShown()) {
        // Reset so that the next opening is animated again; the keyboard focus goes back to the
        // page view.
        m_wasShown = false;
        hide();
        m_display.viewport()->setFocus();
        return;
    }
    m_frame = m_model->frame();
    // Replacing the text resets the cursor and the undo history, so equal text is left alone; this
    // is the usual case while the user types. The blocker keeps textChanged from sending the model
    // its own text back.
    if (m_text->toPlainText() != m_model->noteText()) {
        const QSignalBlocker quiet(m_text);
        m_text->setPlainText(m_model->noteText());
    }
    m_text->setReadOnly(!m_model->isEditable());
    place();
    // The exchange is false only on the step from hidden to shown, so later model changes do not
    // replay the animation.
    if (!std::exchange(m_wasShown, true))
        animateOpening();
}

// A snapshot of the window grows from the annotation to where the window stands; then the
// window itself shows with the text focused.
void NoteWindow::animateOpening()
{
    const QRect target = geometry();
    // grab() renders the widget while it is still hidden, at the size place() has just given it.
    const QPixmap picture = grab();
    const auto annotation = m_model->annotation();
    const QRect start = pageToViewport().mapRect(annotation->geometry().bounds()).toAlignedRect();
    // The animation is a child of its snapshot label, so deleting the label also ends an opening
    // still under way. The QPointer makes this harmless when the label is already gone.
    delete m_snapshot;
    m_snapshot = new QLabel(parentWidget());
    m_snapshot->setScaledContents(true);
    m_snapshot->setPixmap(picture);
    m_snapshot->setGeometry(start);
    m_snapshot->show();
    auto *animation = new QPropertyAnimation(m_snapshot, "geometry", m_snapshot);
    animation->setDuration(kOpeningMilliseconds);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(start);
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        if (m_snapshot)
            m_snapshot->deleteLater();
        // The note may have been closed during the animation, in which case the window must stay
        // hidden.
        if (!m_model->isShown())
            return;
        show();
        raise();
        // The whole text is selected, so typing at once replaces it.
        m_text->setFocus();
        m_text->selectAll();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Flips y against the window's height: at scale 2 in a window 200 pixels high, pixel (20, 30)
// becomes (10, 85).
QPointF NoteWindow::inWindow(QPointF widgetPoint) const
{
    const double s = scale();
    return QPointF(widgetPoint.x() / s, (height() - widgetPoint.y()) / s);
}

// Measures from the press rather than from the last move, so rounding does not add up, and in
// global coordinates because the window itself moves under the pointer. At scale 2, a drag of 30
// pixels right and 10 down is (15, -5) in page points.
QRectF NoteWindow::draggedFrame(QPointF globalPoint) const
{
    const double s = scale();
    const QPointF delta((globalPoint.x() - m_pressAt.x()) / s, -(globalPoint.y() - m_pressAt.y()) / s);
    const QRectF allowed = m_model->allowedArea();
    if (m_pressed == NoteWindowModel::Region::sizeBox)
        return NoteWindowModel::resizedFrame(m_startFrame, delta, allowed);
    return NoteWindowModel::movedFrame(m_startFrame, delta, allowed);
}

void NoteWindow::mousePressEvent(QMouseEvent *event)
{
    // A press with Control held leaves the focus where it is.
    if (!(event->modifiers() & Qt::ControlModifier))
        m_text->setFocus();
    m_pressed = NoteWindowModel::regionAt(m_frame.size(), inWindow(event->position()));
    m_pressAt = event->globalPosition();
    m_startFrame = m_frame;
}

void NoteWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed != NoteWindowModel::Region::title && m_pressed != NoteWindowModel::Region::sizeBox)
        return;
    // During a drag only the local frame changes; the model learns the result on release.
    m_frame = draggedFrame(event->globalPosition());
    place();
}

void NoteWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared before the model is called, since that call can come back through
    // follow(). Close and delete act only if the button is released over the same control, so
    // sliding off cancels them.
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed)
        return;
    const auto released = NoteWindowModel::regionAt(m_frame.size(), inWindow(event->position()));
    if (pressed == NoteWindowModel::Region::title || pressed == NoteWindowModel::Region::sizeBox)
        m_model->setFrameByUser(m_frame);
    else if (pressed == NoteWindowModel::Region::close && released == *pressed)
        m_model->close();
    else if (pressed == NoteWindowModel::Region::remove && released == *pressed)
        m_model->deleteNote();
}

bool NoteWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Returning true swallows the key, so neither the text edit nor its parents act on the
        // same Escape.
        m_model->close();
        return true;
    }
    // The viewport is our parent: asking the view for it could reach a view being destroyed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NoteWindow::paintEvent(QPaintEvent *)
{
    const double s = scale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body leaves the shadow margin free on the right and bottom: a 400 × 300 pixel window at
    // scale 2 has a 380 × 280 body. The shadow is painted first and shows only where the body does
    // not cover it.
    const QRectF body(0, 0, width() - kShadowMargin * s, height() - kShadowMargin * s);
    // Shadow, body and border.
    painter.fillRect(body.translated(1.25 * s, 2.5 * s), QColor(0, 0, 0, 60));
    painter.fillRect(body, kBodyColor);
    painter.setPen(QPen(QColor(191, 191, 191), 1));
    // Inset by half a pixel so the 1-pixel pen falls on whole pixels and stays sharp under
    // antialiasing.
    painter.drawRect(body.adjusted(0.5, 0.5, -0.5, -0.5));
    // Title bar, coloured while the note has the focus, else grey.
    const bool focused = m_text->hasFocus();
    const QRectF bar(0, 0, width() - (kShadowMargin + 1) * s, kTextTop * s);
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    shade.setColorAt(0, focused ? QColor(252, 236, 130) : QColor(225, 225, 225));
    shade.setColorAt(1, focused ? QColor(240, 214, 90) : QColor(200, 200, 200));
    painter.fillRect(bar, shade);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(10 * s))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(bar, Qt::AlignCenter, tr("Note"));
    // Close at the left, delete at the right: round controls with their marks.
    const double c = kControlSize * s;
    // Both controls sit 6 points in from the bar's ends. At scale 1 in a 200-point window, close
    // spans 6 to 18.8 and delete 170.2 to 183. Presses are judged by NoteWindowModel::regionAt(),
    // so moving a control here means matching it there.
    const QRectF close(6 * s, 2 * s, c * 0.8, c * 0.8);
    const QRectF remove(bar.right() - 6 * s - c * 0.8, 2 * s, c * 0.8, c * 0.8);
    const QColor control = focused ? QColor(200, 70, 60) : QColor(150, 150, 150);
    painter.setBrush(control);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(close);
    painter.drawEllipse(remove);
    painter.setPen(QPen(Qt::white, std::max(1.0, 1.2 * s)));
    const QRectF x = close.adjusted(c * 0.25, c * 0.25, -c * 0.25, -c * 0.25);
    painter.drawLine(x.topLeft(), x.bottomRight());
    painter.drawLine(x.topRight(), x.bottomLeft());
    const QRectF bin = remove.adjusted(c * 0.25, c * 0.22, -c * 0.25, -c * 0.2);
    painter.drawRect(bin);
    // Size box: three diagonal strokes in the bottom-right corner of the body.
    painter.setPen(QPen(QColor(150, 140, 80), std::max(1.0, s)));
    // The strokes cut off legs of 4, 8 and 12 points from this corner, which lies 2 points inside
    // the body.
    const QPointF corner = body.bottomRight() - QPointF(2 * s, 2 * s);
    for (int i = 1; i <= 3; ++i)
        painter.drawLine(corner - QPointF(4 * i * s, 0), corner - QPointF(0, 4 * i * s));
}
