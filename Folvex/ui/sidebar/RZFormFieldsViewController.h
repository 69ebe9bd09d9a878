#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class FormFieldsModel;
class QListView;

// The form fields pane: the fields page by page under their page rows. Choosing a row shows its
// page; dragging a field within its page reorders the page's fields. The sidebar holds it
// without a tab. Main thread.
class RZFormFieldsViewController : public QObject, public SidebarPane
{
    Q_OBJECT
public:
    // Page edits are gathered this long before the list is read again.
    static constexpr int kRefreshDelayMs = 200;

    RZFormFieldsViewController();
    ~RZFormFieldsViewController() override;

    QString title() const override;
    QWidget *widget() override;
    void attach(const SidebarContext &context) override;
    void detach() override;

    // The list, read from the document at the first call or show.
    FormFieldsModel *model();
    QListView *list();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listFields();
    void showCurrent();

    QPointer<QListView> m_list;
    std::unique_ptr<FormFieldsModel> m_model;
    std::shared_ptr<RZPDFDocument> m_document;
    QPointer<RZPDFDocDisplay> m_pageView;
    ObjectEditCommands *m_objects = nullptr;
    QTimer m_refresh;
    QMetaObject::Connection m_pagesChanged;
};
