/*
 * Shows a document's form fields in a list and moves the page view to the chosen row. The model is
 * built late, when the list is first shown or asked for after attach, because reading the fields
 * is costly. From then on page edits restart a timer whose timeout reads the list again, and a
 * change of the current row goes to the page or selects the field. detach undoes this and leaves
 * the list widget ready for another attach.
 */
#include "ui/sidebar/RZFormFieldsViewController.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/FormFieldsModel.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectNavigation.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListView>

RZFormFieldsViewController::RZFormFieldsViewController()
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_model)
            m_model->refresh();
    });
}

RZFormFieldsViewController::~RZFormFieldsViewController()
{
    detach();
}

QString RZFormFieldsViewController::title() const
{
    return QCoreApplication::translate("SidebarController", "Form Fields");
}

FormFieldsModel *RZFormFieldsViewController::model()
{
    // Asking builds the model even while the pane is hidden. The result is null when no document
    // is attached.
    listFields();
    return m_model.get();
}

QListView *RZFormFieldsViewController::list()
{
    listFields();
    return m_list;
}

QWidget *RZFormFieldsViewController::widget()
{
    if (m_list)
        return m_list;
    m_list = new QListView;
    m_list->setObjectName(title());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows can be dragged within this list only; the model carries out the move.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDropIndicatorShown(true);
    m_list->installEventFilter(this);
    return m_list;
}

void RZFormFieldsViewController::attach(const SidebarContext &context)
{
    detach();
    widget();
    m_document = context.document;
    m_pageView = context.pageView;
    m_objects = context.objects;
    // Listing the fields builds every page's objects: a hidden pane lists them when it is shown
    // or asked for.
    if (m_list->isVisible())
        listFields();
}

void RZFormFieldsViewController::listFields()
{
    // An existing model marks the fields as listed, so repeated shows do no work until detach
    // resets it. m_list exists here because attach makes the widget before it sets the document.
    if (m_model || !m_document)
        return;
    m_model = std::make_unique<FormFieldsModel>(m_document, m_objects);
    m_list->setModel(m_model.get());
    // setModel brings a new selection model, so the connection has to be made after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &RZFormFieldsViewController::showCurrent);
    // The change's details are dropped: each edit just starts the 200 ms wait again, so a burst of
    // edits leads to one refresh.
    m_pagesChanged = connect(m_document.get(), &RZPDFDocument::pagesChanged, &m_refresh, qOverload<>(&QTimer::start));
}

bool RZFormFieldsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Show)
        listFields();
    return QObject::eventFilter(watched, event);
}

void RZFormFieldsViewController::detach()
{
    // Disconnecting an empty connection does nothing, so this also holds when the fields were
    // never listed.
    disconnect(m_pagesChanged);
    m_refresh.stop();
    // The list must let go of the model before the model is destroyed.
    if (m_list)
        m_list->setModel(nullptr);
    m_model.reset();
    m_document.reset();
    m_pageView = nullptr;
    m_objects = nullptr;
}

// A page row shows its page; a field row selects the field there, as the selection tool would.
void RZFormFieldsViewController::showCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!m_pageView || !m_model || !current.isValid())
        return;
    const FormFieldsModel::Row &row = m_model->row(current.row());
    PageViewEditing *editing = m_pageView->findChild<PageViewEditing *>();
    // Page rows have no field. They go to the page, as does a field row when the page view has no
    // editing object.
    if (editing && row.field)
        ObjectNavigation(editing->dispatch()).goToObject(row.page, row.field);
    else
        m_pageView->goToPage(row.page);
}
