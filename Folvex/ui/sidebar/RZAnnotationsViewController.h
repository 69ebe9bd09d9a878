#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AnnotationListModel;
class QLabel;
class QListView;
class QMenu;

// The sidebar's third tab: the document's notes, markup, drawings and text boxes, page by page,
// under a summary of how many are listed and hidden. The filter menu hides or shows kinds (kept
// in the user defaults); choosing a row shows its page, Return or a double click also gives the
// page view the keyboard; Copy copies the selected rows' texts. Main thread.
class RZAnnotationsViewController : public QObject, public SidebarPane
{
    Q_OBJECT
public:
    RZAnnotationsViewController();
    ~RZAnnotationsViewController() override;

    QString title() const override;
    QWidget *widget() override;
    void attach(const SidebarContext &context) override;
    void detach() override;

    AnnotationListModel *model() const { return m_model.get(); }
    QListView *list() const;
    QString summary() const;
    // Applies a filter menu item (a filter's tag, hide all or show all).
    void filterNoteType(int tag);
    void copy();
    // Removes the selected rows' objects as one undoable step.
    void deleteSelected();

protected:
    // Shown: the list is gathered when it is out of date.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeFilterMenu(QMenu *menu);
    void updateFilterMenu();
    void updateSummary();
    void showSelected(bool switchFocus);

    QPointer<QWidget> m_widget;
    QPointer<QListView> m_list;
    QPointer<QLabel> m_summary;
    QPointer<QMenu> m_filterMenu;
    std::unique_ptr<AnnotationListModel> m_model;
    std::shared_ptr<RZPDFDocument> m_document;
    QPointer<RZPDFDocDisplay> m_pageView;
    ObjectEditCommands *m_objects = nullptr;
    bool m_outOfDate = true;
};
