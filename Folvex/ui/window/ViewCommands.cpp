/*
 * Creates one set of zoom, navigation and highlight actions for a window and runs each on the page
 * view that m_activeView returns when it is triggered, doing nothing if there is none. kItems
 * supplies titles, keys and names, and makeActions() joins them to the handlers. The static add
 * functions put these shared actions into menus. A menu brings their states up to date as it
 * opens, and on closing enables them again so that their shortcuts keep working.
 */
#include "ui/window/ViewCommands.h"

#include "ui/dialogs/RZGotoPageNumberWindowController.h"
#include "platform/UserDefaults.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// Ties a member of Actions to its title, standard key and name, so one table serves action
// creation, lookup and menu building.
struct Item
{
    QAction *ViewCommands::Actions::*action;
    const char *title;
    QKeySequence::StandardKey key;
    // The action's name in the window's command rules.
    const char *name;
};

using A = ViewCommands::Actions;
// The titles are only marked for translation here; tr() looks them up when an action or menu item
// is made.
const Item kItems[] = {
    {&A::zoomIn, QT_TRANSLATE_NOOP("ViewCommands", "Zoom In"), QKeySequence::ZoomIn, "zoomIn:"},
    {&A::zoomOut, QT_TRANSLATE_NOOP("ViewCommands", "Zoom Out"), QKeySequence::ZoomOut, "zoomOut:"},
    {&A::actualSize, QT_TRANSLATE_NOOP("ViewCommands", "Actual Size"), QKeySequence::UnknownKey, "zoomActualSize:"},
    {&A::zoomToFit, QT_TRANSLATE_NOOP("ViewCommands", "Zoom to Fit"), QKeySequence::UnknownKey, "zoomToFit:"},
    {&A::zoomToWidth, QT_TRANSLATE_NOOP("ViewCommands", "Zoom to Width"), QKeySequence::UnknownKey, "zoomToWidth:"},
    {&A::goToPage, QT_TRANSLATE_NOOP("ViewCommands", "Go to Page…"), QKeySequence::UnknownKey, "goToPage:"},
    {&A::back, QT_TRANSLATE_NOOP("ViewCommands", "Back"), QKeySequence::Back, "navigateBack:"},
    {&A::forward, QT_TRANSLATE_NOOP("ViewCommands", "Forward"), QKeySequence::Forward, "navigateForward:"},
    {&A::highlightLinks, QT_TRANSLATE_NOOP("ViewCommands", "Highlight Links"), QKeySequence::UnknownKey, "highlightLinks:"},
    {&A::highlightFormFields, QT_TRANSLATE_NOOP("ViewCommands", "Highlight Form Fields"), QKeySequence::UnknownKey,
     "highlightFormFields:"},
};

// The member needs a row in kItems, since the search result is dereferenced without a check for
// the end.
const Item &itemFor(QAction *ViewCommands::Actions::*action)
{
    return *std::find_if(std::cbegin(kItems), std::cend(kItems),
                         [action](const Item &item) { return item.action == action; });
}

} // namespace

ViewCommands::ViewCommands(QWidget *window, ActiveView activeView)
    : QObject(window), m_window(window), m_activeView(std::move(activeView))
{
    makeActions();
}

void ViewCommands::makeActions()
{
    // Wraps a view method that takes no arguments. The view is asked for at each trigger and not
    // captured, so the action follows a change of active view.
    const auto command = [this](void (RZPDFDocDisplay::*step)()) {
        return [this, step] {
            if (RZPDFDocDisplay *view = m_activeView())
                (view->*step)();
        };
    };
    const std::pair<QAction *Actions::*, std::function<void()>> commands[] = {
        {&Actions::zoomIn, command(&RZPDFDocDisplay::zoomIn)},
        {&Actions::zoomOut, command(&RZPDFDocDisplay::zoomOut)},
        {&Actions::actualSize, [this] {
             if (RZPDFDocDisplay *view = m_activeView())
                 view->setZoom(1.0f);
         }},
        {&Actions::zoomToFit, command(&RZPDFDocDisplay::zoomToFit)},
        {&Actions::zoomToWidth, command(&RZPDFDocDisplay::zoomToWidth)},
        {&Actions::goToPage, [this] { askForPage(); }},
        {&Actions::back, command(&RZPDFDocDisplay::navigateBack)},
        {&Actions::forward, command(&RZPDFDocDisplay::navigateForward)},
        {&Actions::highlightLinks, [this] { toggleHighlight(true); }},
        {&Actions::highlightFormFields, [this] { toggleHighlight(false); }},
    };
    for (const auto &[member, run] : commands) {
        const Item &item = itemFor(member);
        auto *action = new QAction(tr(item.title), this);
        action->setObjectName(QString::fromLatin1(item.name));
        // A standard key can stand for several key sequences, depending on the platform, and
        // setShortcuts() installs them all.
        if (item.key != QKeySequence::UnknownKey)
            action->setShortcuts(item.key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, run);
        // A shortcut works only through a widget that holds its action; adding it to the window
        // makes it work whether or not a menu holds it.
        m_window->addAction(action);
        m_actions.*member = action;
    }
    // Go to Page has UnknownKey in the table, so its shortcut is set by hand.
    m_actions.goToPage->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));
    m_actions.zoomToFit->setCheckable(true);
    m_actions.zoomToWidth->setCheckable(true);
    m_actions.highlightLinks->setCheckable(true);
    m_actions.highlightFormFields->setCheckable(true);
}

void ViewCommands::toggleHighlight(bool links)
{
    RZPDFDocDisplay *view = m_activeView();
    if (!view)
        return;
    // Taken from the view and not from the action, whose check mark Qt has already flipped by the
    // time its handler runs.
    const bool on = !(links ? view->highlightsLinks() : view->highlightsFormFields());
    links ? view->setHighlightLinks(on) : view->setHighlightFormFields(on);
    // The new state is stored as well as applied to the view.
    UserDefaults::standard().setObject(links ? RZPDFDocDisplay::highlightLinksKey : RZPDFDocDisplay::highlightFormFieldsKey,
                                       on);
    (links ? m_actions.highlightLinks : m_actions.highlightFormFields)->setChecked(on);
}

void ViewCommands::updateActions()
{
    const RZPDFDocDisplay *view = m_activeView();
    // A view without pages can still be zoomed, but going to a page and highlighting need at least
    // one page.
    const bool pages = view && view->layout().pageCount() > 0;
    m_actions.zoomIn->setEnabled(view && view->zoomModel().isZoomInOK());
    m_actions.zoomOut->setEnabled(view && view->zoomModel().isZoomOutOK());
    for (QAction *always : {m_actions.actualSize, m_actions.zoomToFit, m_actions.zoomToWidth})
        always->setEnabled(view != nullptr);
    // Both marks come from the model's single fit value, so at most one of the two is checked, and
    // neither at a free zoom.
    m_actions.zoomToFit->setChecked(view && view->zoomModel().zoomToFit() == ZoomModel::Fit::page);
    m_actions.zoomToWidth->setChecked(view && view->zoomModel().zoomToFit() == ZoomModel::Fit::width);
    m_actions.goToPage->setEnabled(pages);
    m_actions.highlightLinks->setEnabled(pages);
    m_actions.highlightFormFields->setEnabled(pages);
    m_actions.highlightLinks->setChecked(view && view->highlightsLinks());
    m_actions.highlightFormFields->setChecked(view && view->highlightsFormFields());
    updateHistoryActions();
}

void ViewCommands::updateHistoryActions()
{
    const RZPDFDocDisplay *view = m_activeView();
    const bool pages = view && view->layout().pageCount() > 0;
    // `pages` is false without a view, so the null view is not dereferenced.
    m_actions.back->setEnabled(pages && view->canNavigateBack());
    m_actions.forward->setEnabled(pages && view->canNavigateForward());
}

void ViewCommands::enableActions()
{
    // States are worked out when a menu opens, and a disabled action's shortcut does not fire.
    // Left disabled, an action would stay dead until the next opening, even if it had become
    // possible meanwhile. The handlers cope with a missing view themselves.
    for (const Item &item : kItems)
        (m_actions.*item.action)->setEnabled(true);
    // The toolbar shows these two: they keep following the history.
    updateHistoryActions();
}

RZGotoPageNumberWindowController *ViewCommands::goToPageDialog() const
{
    return m_goToPage;
}

void ViewCommands::askForPage()
{
    RZPDFDocDisplay *view = m_activeView();
    // The last condition keeps a second sheet from opening while one is up.
    if (!view || view->layout().pageCount() < 1 || m_goToPage)
        return;
    // The view counts pages from 0 and the sheet from 1: page index 4 is offered as 5, and an
    // accepted 5 goes back to the view as 4.
    auto *sheet = new RZGotoPageNumberWindowController(view->layout().startingPageInView() + 1,
                                                       view->layout().pageCount(), m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the view can be gone by the time the sheet is accepted; the
    // QPointer is then null. The sheet itself still exists here, as it is deleted only after
    // closing.
    connect(sheet, &QDialog::accepted, this, [view = QPointer(view), sheet] {
        if (!view)
            return;
        view->setFocus();
        // A jump like a link's: Back returns from it.
        view->followLinkToPage(sheet->pageNumber() - 1);
    });
    m_goToPage = sheet;
    sheet->open();
}

void ViewCommands::addItems(QMenu *menu, ViewCommands *commands, const QList<QAction *Actions::*> &items)
{
    for (QAction *Actions::*member : items) {
        // Menus share the window's own actions, so a check mark or enabled state set once shows in
        // each of them. Without commands the menu gets plain disabled titles instead.
        if (commands)
            menu->addAction(commands->m_actions.*member);
        else
            menu->addAction(tr(itemFor(member).title))->setEnabled(false);
    }
    // Disabled titles have no state to follow, so nothing is connected for them.
    if (!commands)
        return;
    // Connected with `commands` as receiver, so the connections end when it is destroyed.
    connect(menu, &QMenu::aboutToShow, commands, &ViewCommands::updateActions);
    connect(menu, &QMenu::aboutToHide, commands, &ViewCommands::enableActions);
}

void ViewCommands::addZoomItems(QMenu *view, ViewCommands *commands)
{
    addItems(view, commands,
             {&Actions::zoomIn, &Actions::zoomOut, &Actions::actualSize, &Actions::zoomToFit, &Actions::zoomToWidth});
}

void ViewCommands::addHighlightItems(QMenu *view, ViewCommands *commands)
{
    addItems(view, commands, {&Actions::highlightLinks, &Actions::highlightFormFields});
}

void ViewCommands::addGoItems(QMenu *go, ViewCommands *commands)
{
    // The order in the menu is that of this list, not of kItems.
    addItems(go, commands, {&Actions::goToPage, &Actions::back, &Actions::forward});
}
