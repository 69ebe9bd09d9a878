#include "ui/window/DocumentToolbar.h"

#include "model/view/ZoomModel.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAction>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>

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
    addButton(actions.back, QStyle::SP_ArrowBack);
    addButton(actions.forward, QStyle::SP_ArrowForward);
    addSeparator();
    m_pageNumber = addField(tr("Page Number"), 5);
    m_pageValidator = new QIntValidator(1, 1, m_pageNumber);
    m_pageNumber->setValidator(m_pageValidator);
    connect(m_pageNumber, &QLineEdit::returnPressed, this, &DocumentToolbar::changePageNumber);
    addButton(actions.previousPage, QStyle::SP_ArrowUp);
    addButton(actions.nextPage, QStyle::SP_ArrowDown);
    addSeparator();
    m_scaleFactor = addField(tr("Zoom"), 5);
    auto *zoomValidator = new QDoubleValidator(ZoomModel::kMinimumZoom * 100, ZoomModel::kMaximumZoom * 100, 0, m_scaleFactor);
    zoomValidator->setNotation(QDoubleValidator::StandardNotation);
    m_scaleFactor->setValidator(zoomValidator);
    connect(m_scaleFactor, &QLineEdit::returnPressed, this, &DocumentToolbar::changeScaleFactor);
    addButton(actions.zoomOut, QStyle::SP_ArrowLeft);
    addButton(actions.zoomIn, QStyle::SP_ArrowRight);
}

// The menus' action, with an icon that only the toolbar shows.
void DocumentToolbar::addButton(QAction *action, QStyle::StandardPixmap icon)
{
    if (action->icon().isNull()) {
        action->setIcon(style()->standardIcon(icon));
        action->setIconVisibleInMenu(false);
    }
    addAction(action);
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
