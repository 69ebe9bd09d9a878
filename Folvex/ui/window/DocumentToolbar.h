#pragma once

#include "model/view/ToolbarValidation.h"
#include "ui/window/CommandItems.h"

#include <QHash>
#include <QTimer>
#include <QToolBar>
#include <functional>

class QAction;
class QIntValidator;
class QLineEdit;
class RZPDFDocDisplay;
class UserDefaults;

// The document window's toolbar. Its items (ToolbarItems) are back and forward, the page-number
// field, page up and down, the zoom field and zoom out and in, and buttons for window commands:
// highlight, add bookmark, correct text, redact, insert, crop and adjust an image, rotate, print,
// share, the library and the inspector. The user picks and orders them in the "Customize
// Toolbar…" sheet (from the toolbar's context menu or the View menu), kept in the settings.
// Its icons keep one size and it shows icons only or text under them, never text alone. Page Up
// and Page Down typed in either field page the document and the field keeps the focus. The
// fields follow the page view that has the keyboard, and so do the buttons: each has an action
// of its own, running the window's, that is enabled by what the view can do. They are validated
// once after a burst of state changes, and only when a button changes are they touched;
// scrolling between the ends of the pages validates nothing. Main thread.
class DocumentToolbar : public QToolBar
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *back, *forward, *previousPage, *nextPage, *zoomOut, *zoomIn;
    };
    using ActiveView = std::function<RZPDFDocDisplay *()>;
    // The window's action for a command name ("printDocument:"), looked up when a button is
    // used; none when the window has none.
    using CommandLookup = std::function<QAction *(const QString &command)>;

    DocumentToolbar(const Actions &actions, ActiveView activeView, CommandLookup lookup, CommandItems::Snapshot snapshot,
                    UserDefaults &defaults, QWidget *parent = nullptr);

    // The identifiers of the items shown, in order.
    QStringList items() const { return m_shown; }
    // Shows the items (unknown ones left out, the default set when none is left) and keeps them.
    void setItems(const QStringList &identifiers);
    // An item's actions: a button's one, a field's, the two of a pair.
    QList<QAction *> itemActions(const QString &identifier) const { return m_items.value(identifier); }
    // The item's name in the customisation sheet.
    static QString itemTitle(const QString &identifier);
    // Opens the "Customize Toolbar…" sheet on the window.
    void customize();
    QAction *customizeAction() const { return m_customize; }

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
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QAction *addButton(ToolbarValidation::Item item, QAction *action, const QString &command);
    QAction *addCommandButton(const QString &identifier, const QString &command);
    QAction *addField(QLineEdit *&field, const QString &toolTip, int characters);
    void makeShareMenu(QAction *share);
    void showItems();
    void changePageNumber();
    void changeScaleFactor();
    void validate();

    ActiveView m_activeView;
    CommandLookup m_lookup;
    CommandItems::Snapshot m_snapshot;
    UserDefaults &m_defaults;
    QHash<QString, QList<QAction *>> m_items;
    QStringList m_shown;
    // The buttons that run window commands, validated by the window's command rules.
    QList<QAction *> m_commandButtons;
    QAction *m_customize;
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
