#include "ui/window/DocumentToolbar.h"

#include "model/view/ZoomModel.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAction>
#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

DocumentToolbar::DocumentToolbar(const Actions &actions, ActiveView activeView, QWidget *parent)
    : QToolBar(tr("Toolbar"), parent), m_activeView(std::move(activeView))
{
    setObjectName(QStringLiteral("documentToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // No text-only mode: the items are made to be seen as icons.
    connect(this, &QToolBar::toolButtonStyleChanged, this, [this](Qt::ToolButtonStyle style) {
        if (style == Qt::ToolButtonTextOnly)
            setToolButtonStyle(Qt::ToolButtonIconOnly);
    });
    using Item = ToolbarValidation::Item;
    addButton(Item::back, actions.back, QStyle::SP_ArrowBack);
    addButton(Item::forward, actions.forward, QStyle::SP_ArrowForward);
    addSeparator();
    m_pageNumber = addField(tr("Page Number"), 5);
    m_pageValidator = new QIntValidator(1, 1, m_pageNumber);
    m_pageNumber->setValidator(m_pageValidator);
    connect(m_pageNumber, &QLineEdit::returnPressed, this, &DocumentToolbar::changePageNumber);
    addButton(Item::pageUp, actions.previousPage, QStyle::SP_ArrowUp);
    addButton(Item::pageDown, actions.nextPage, QStyle::SP_ArrowDown);
    addSeparator();
    m_scaleFactor = addField(tr("Zoom"), 5);
    auto *zoomValidator = new QDoubleValidator(ZoomModel::kMinimumZoom * 100, ZoomModel::kMaximumZoom * 100, 0, m_scaleFactor);
    zoomValidator->setNotation(QDoubleValidator::StandardNotation);
    m_scaleFactor->setValidator(zoomValidator);
    connect(m_scaleFactor, &QLineEdit::returnPressed, this, &DocumentToolbar::changeScaleFactor);
    addButton(Item::zoomOut, actions.zoomOut, QStyle::SP_ArrowLeft);
    addButton(Item::zoomIn, actions.zoomIn, QStyle::SP_ArrowRight);
    m_validate.setSingleShot(true);
    connect(&m_validate, &QTimer::timeout, this, &DocumentToolbar::validate);
    // The other view of a split may have taken the keyboard.
    connect(qApp, &QApplication::focusChanged, this, &DocumentToolbar::scheduleValidation);
    scheduleValidation();
}

// A button of its own running the menus' action: the menus enable their actions only while they
// are open, the button follows the view.
void DocumentToolbar::addButton(ToolbarValidation::Item item, QAction *action, QStyle::StandardPixmap icon)
{
    auto *button = new QAction(action->icon().isNull() ? style()->standardIcon(icon) : action->icon(), action->text(), this);
    connect(button, &QAction::triggered, action, &QAction::trigger);
    // Keys run the action too; either way what the view can do may have changed.
    connect(action, &QAction::triggered, this, &DocumentToolbar::scheduleValidation);
    addAction(button);
    m_buttons[item] = button;
}

void DocumentToolbar::watchView(RZPDFDocDisplay *view)
{
    connect(view, &RZPDFDocDisplay::startingPageInViewChanged, this, &DocumentToolbar::scheduleValidation);
    connect(view, &RZPDFDocDisplay::scaleFactorInViewChanged, this, &DocumentToolbar::scheduleValidation);
    connect(view, &RZPDFDocDisplay::documentChanged, this, &DocumentToolbar::scheduleValidation);
    QScrollBar *scroller = view->verticalScrollBar();
    connect(scroller, &QScrollBar::rangeChanged, this, &DocumentToolbar::scheduleValidation);
    // A scroll matters only when it reaches or leaves an end of the pages.
    connect(scroller, &QScrollBar::valueChanged, this, [this, view, scroller](int value) {
        if (view == m_activeView() && view->layout().continuousScrolling()
            && std::pair(value > scroller->minimum(), value < scroller->maximum()) != m_scrollEnds)
            scheduleValidation();
    });
}

void DocumentToolbar::scheduleValidation()
{
    if (m_validationEnabled)
        m_validate.start(0);
}

ToolbarValidation::ViewState DocumentToolbar::viewState() const
{
    ToolbarValidation::ViewState state;
    RZPDFDocDisplay *view = m_activeView();
    if (!view || !view->document())
        return state;
    state.present = true;
    const bool pages = view->layout().pageCount() > 0;
    state.canGoBack = pages && view->canNavigateBack();
    state.canGoForward = pages && view->canNavigateForward();
    state.zoomOutOK = view->zoomModel().isZoomOutOK();
    state.zoomInOK = view->zoomModel().isZoomInOK();
    state.continuous = view->layout().continuousScrolling();
    const QScrollBar *scroller = view->verticalScrollBar();
    state.scrollValue = scroller->value();
    state.scrollMinimum = scroller->minimum();
    state.scrollMaximum = scroller->maximum();
    state.pageBefore = pages && view->navigation().isPageUpOK();
    state.pageAfter = pages && view->navigation().isPageDownOK();
    return state;
}

void DocumentToolbar::validate()
{
    if (!m_validationEnabled)
        return;
    ++m_validations;
    const ToolbarValidation::ViewState state = viewState();
    m_scrollEnds = {state.scrollValue > state.scrollMinimum, state.scrollValue < state.scrollMaximum};
    if (const auto answers = m_validation.update(state))
        for (int item = 0; item < ToolbarValidation::itemCount; ++item)
            m_buttons[item]->setEnabled((*answers)[item]);
}

QLineEdit *DocumentToolbar::addField(const QString &toolTip, int characters)
{
    auto *field = new QLineEdit(this);
    field->setToolTip(toolTip);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(u'0') * (characters + 2));
    field->installEventFilter(this);
    addWidget(field);
    return field;
}

void DocumentToolbar::refreshFields()
{
    RZPDFDocDisplay *view = m_activeView();
    const qint64 pages = view ? view->layout().pageCount() : 0;
    m_pageValidator->setRange(1, int(std::max<qint64>(pages, 1)));
    m_pageNumber->setEnabled(pages > 0);
    m_scaleFactor->setEnabled(view != nullptr);
    if (!m_pageNumber->hasFocus())
        m_pageNumber->setText(pages > 0 ? QString::number(std::max<qint64>(view->pageClosestToCenter(), 0) + 1) : QString());
    if (!m_scaleFactor->hasFocus())
        m_scaleFactor->setText(view ? QString::number(qRound(view->zoom() * 100)) : QString());
}

// A number the validator took is in range: the page becomes the starting page.
void DocumentToolbar::changePageNumber()
{
    if (RZPDFDocDisplay *view = m_activeView())
        view->goToPage(m_pageNumber->text().toLongLong() - 1);
    refreshFields();
}

void DocumentToolbar::changeScaleFactor()
{
    if (RZPDFDocDisplay *view = m_activeView())
        view->setZoom(float(m_scaleFactor->locale().toDouble(m_scaleFactor->text()) / 100));
    refreshFields();
}

bool DocumentToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_pageNumber || watched == m_scaleFactor)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        RZPDFDocDisplay *view = m_activeView();
        if (view && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
            if (key == Qt::Key_PageDown)
                view->pageDown();
            else
                view->pageUp();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
