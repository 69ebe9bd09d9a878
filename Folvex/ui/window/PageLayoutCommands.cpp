/*
 * Drives the page layout commands from one table that ties each action to its title and rule name;
 * the actions are made from it and menus list them in its order. A command reads or sets the
 * active view's layout, the three toggles also store their new value in the preferences, and each
 * ends in updateActions(), so the check marks follow the view. applyStartingLayout() and
 * applyDefaultZoom() go the other way, from the preferences to a given view.
 */
#include "ui/window/PageLayoutCommands.h"

#include "model/view/PageLayout.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace {

struct Item
{
    // A pointer to member, not an action, so one constant table serves every PageLayoutCommands
    // object.
    QAction *PageLayoutCommands::Actions::*action;
    const char *title;
    // The action's name in the window's command rules.
    const char *name;
};

// The translation context given here must match the class name, since tr() looks the titles up
// under it.
constexpr Item items[] = {
    {&PageLayoutCommands::Actions::singlePage, QT_TRANSLATE_NOOP("PageLayoutCommands", "Single Page"), "setPageView:"},
    {&PageLayoutCommands::Actions::twoPages, QT_TRANSLATE_NOOP("PageLayoutCommands", "Two Pages"), "setFacingPagesView:"},
    {&PageLayoutCommands::Actions::continuousScrolling, QT_TRANSLATE_NOOP("PageLayoutCommands", "Continuous Scrolling"), "continuousScrolling:"},
    {&PageLayoutCommands::Actions::rightToLeft, QT_TRANSLATE_NOOP("PageLayoutCommands", "Right to Left"), "pagesRightToLeft:"},
    {&PageLayoutCommands::Actions::startWithCover, QT_TRANSLATE_NOOP("PageLayoutCommands", "Start with Cover"), "setFacingPagesStartWithCover:"},
};

// The preference keeps the page layout one above its number (0 counts as 1); a number that
// names no layout is the single one, as the view takes it.
qint32 viewStateFromPreference(qint64 defaultView)
{
    // Compared in 64 bits, so a huge stored number is not narrowed into a valid layout by chance.
    return defaultView == qint64(ViewState::facing) + 1 ? qint32(ViewState::facing) : qint32(ViewState::single);
}

} // namespace

PageLayoutCommands::PageLayoutCommands(QWidget *window, QBPreferencesManager &preferences, ActiveView activeView)
    : QObject(window), m_preferences(preferences), m_activeView(std::move(activeView))
{
    makeActions(window);
}

void PageLayoutCommands::makeActions(QWidget *window)
{
    const auto make = [this, window](QAction *Actions::*slot, auto command) {
        // The result is dereferenced without a test for the end, so every slot passed to make
        // needs a row in the table.
        const auto &item = *std::find_if(std::begin(items), std::end(items), [slot](const Item &each) { return each.action == slot; });
        auto *action = new QAction(tr(item.title), window);
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, command);
        window->addAction(action);
        m_actions.*slot = action;
    };
    make(&Actions::singlePage, [this] { setViewState(qint32(ViewState::single)); });
    make(&Actions::twoPages, [this] { setViewState(qint32(ViewState::facing)); });
    make(&Actions::continuousScrolling, &PageLayoutCommands::toggleContinuousScrolling);
    make(&Actions::rightToLeft, &PageLayoutCommands::toggleRightToLeft);
    make(&Actions::startWithCover, &PageLayoutCommands::toggleStartWithCover);
    // The group is exclusive: checking one layout unchecks the other, and clicking the checked one
    // leaves it checked.
    auto *layouts = new QActionGroup(this);
    layouts->addAction(m_actions.singlePage);
    layouts->addAction(m_actions.twoPages);
}

// setChecked() does not emit triggered, so refreshing the marks never runs a command.
void PageLayoutCommands::updateActions()
{
    const PageLayout &layout = m_activeView().layout();
    const bool facing = layout.viewState() == ViewState::facing;
    m_actions.singlePage->setChecked(!facing);
    m_actions.twoPages->setChecked(facing);
    m_actions.continuousScrolling->setChecked(layout.continuousScrolling());
    m_actions.rightToLeft->setEnabled(facing);
    m_actions.rightToLeft->setChecked(layout.pagesRightToLeft());
    m_actions.startWithCover->setEnabled(facing);
    // The mark is the inverse of the layout's flag: when page one is paired with page two there is
    // no cover, and the item is unchecked.
    m_actions.startWithCover->setChecked(!layout.facingPageOne());
}

// Without commands the menu gets the same titles as disabled placeholders. With them, the marks
// are refreshed as the menu opens, because another view may have become active since.
void PageLayoutCommands::addToMenu(QMenu *view, PageLayoutCommands *commands)
{
    for (const Item &item : items) {
        if (commands)
            view->addAction(commands->m_actions.*item.action);
        else
            view->addAction(tr(item.title))->setEnabled(false);
    }
    if (commands)
        connect(view, &QMenu::aboutToShow, commands, &PageLayoutCommands::updateActions);
}

// Unlike the toggles, this changes the view only and stores no preference.
void PageLayoutCommands::setViewState(qint32 state)
{
    m_activeView().setViewState(state);
    updateActions();
}

void PageLayoutCommands::toggleContinuousScrolling()
{
    RZPDFDocDisplay &view = m_activeView();
    // The new value comes from the view, not from the action's check mark, which Qt has already
    // flipped by the time the command runs.
    const bool continuous = !view.layout().continuousScrolling();
    m_preferences.setContinuousScrolling(continuous);
    view.setContinuousScrolling(continuous);
    updateActions();
}

void PageLayoutCommands::toggleRightToLeft()
{
    RZPDFDocDisplay &view = m_activeView();
    const bool rightToLeft = !view.layout().pagesRightToLeft();
    // Stored as text; applyStartingLayout() compares it with "true" ignoring case and takes other
    // text as left to right.
    m_preferences.userDefaults().setObject(pagesRightToLeftKey, rightToLeft ? u"true"_s : u"false"_s);
    view.setPagesRightToLeft(rightToLeft);
    updateActions();
}

void PageLayoutCommands::toggleStartWithCover()
{
    RZPDFDocDisplay &view = m_activeView();
    const bool facingPageOne = !view.layout().facingPageOne();
    // 0 pairs page one with page two.
    m_preferences.setFacingPagesStart(facingPageOne ? 0 : 1);
    view.setFacingPageOne(facingPageOne);
    updateActions();
}

void PageLayoutCommands::applyStartingLayout(RZPDFDocDisplay &view, const std::optional<ViewSettings> &remembered) const
{
    view.setContinuousScrolling(m_preferences.continuousScrolling());
    view.setFacingPageOne(m_preferences.facingPagesStart() == 0);
    view.setPagesRightToLeft(m_preferences.userDefaults().stringForKey(pagesRightToLeftKey).toLower() == u"true");
    // Remembered settings decide only between single and facing pages; the three properties above
    // come from the preferences even when settings are remembered.
    view.setViewState(remembered ? remembered->viewState : viewStateFromPreference(m_preferences.defaultView()));
}

void PageLayoutCommands::applyDefaultZoom(RZPDFDocDisplay &view) const
{
    switch (m_preferences.defaultZoom()) {
    case 0:
        view.setZoom(1.0f);
        break;
    case 1:
        view.setZoom(1.5f);
        break;
    case 2:
        view.zoomToFit();
        break;
    case 3:
        view.zoomToWidth();
        break;
    // A number outside 0 to 3 leaves the view's zoom as it is.
    default:
        break;
    }
}
