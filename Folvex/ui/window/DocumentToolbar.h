#pragma once

#include "model/view/ToolbarValidation.h"

#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <functional>

class QAction;
class QIntValidator;
class QLineEdit;
class RZPDFDocDisplay;

// The document window's toolbar: back and forward, the page-number field, page up and down, the
// zoom field and zoom out and in. Its icons keep one size and it shows icons only or text under
// them, never text alone. Page Up and Page Down typed in either field page the document and the
// field keeps the focus. The fields follow the page view that has the keyboard, and so do the
// buttons: each has an action of its own, running the window's, that is enabled by what the view
// can do. They are validated once after a burst of state changes, and only when a button
// changes are they touched; scrolling between the ends of the pages validates nothing. Main
// thread.
class DocumentToolbar : public QToolBar
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *back, *forward, *previousPage, *nextPage, *zoomOut, *zoomIn;
    };
    using ActiveView = std::function<RZPDFDocDisplay *()>;

    DocumentToolbar(const Actions &actions, ActiveView activeView, QWidget *parent = nullptr);

    QLineEdit *pageNumberField() const { return m_pageNumber; }
    QLineEdit *scaleFactorField() const { return m_scaleFactor; }
    // The fields show the active view's page and zoom (the window calls it when either changes).
    void refreshFields();
    QAction *button(ToolbarValidation::Item item) const { return m_buttons[item]; }
    // Follows the view's page, zoom, scroller and document (either view of a split).
    void watchView(RZPDFDocDisplay *view);
    void scheduleValidation();
    // Off, the buttons are left as they are (the validation bench's baseline).
    void setValidationEnabled(bool enabled) { m_validationEnabled = enabled; }
    // The active view's navigation and zoom, as the buttons and the window's menus read them.
    ToolbarValidation::ViewState viewState() const;
    // How many validations have run.
    int validations() const { return m_validations; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addButton(ToolbarValidation::Item item, QAction *action, QStyle::StandardPixmap icon);
    QLineEdit *addField(const QString &toolTip, int characters);
    void changePageNumber();
    void changeScaleFactor();
    void validate();

    ActiveView m_activeView;
    QLineEdit *m_pageNumber;
    QIntValidator *m_pageValidator;
    QLineEdit *m_scaleFactor;
    std::array<QAction *, ToolbarValidation::itemCount> m_buttons{};
    ToolbarValidation m_validation;
    QTimer m_validate;
    bool m_validationEnabled = true;
    int m_validations = 0;
    // Whether the active view's pages went on above and below its sight when last validated.
    std::pair<bool, bool> m_scrollEnds;
};
