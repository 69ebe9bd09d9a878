/*
 * Builds the toolbar's items once, keeps them for the toolbar's life, and shows those that the
 * settings name. Signals from the views, their scrollers, the keyboard focus and the buttons don't
 * change a button's state directly: they start one zero-length timer, whose single pass reads the
 * active view and the window's command snapshot. ToolbarValidation judges the six navigation and
 * zoom buttons, CommandItems the command buttons. The two fields go another way: refreshFields
 * fills them from the active view, and Return in them drives that view.
 */
#include "ui/window/DocumentToolbar.h"

#include "model/view/ToolbarItems.h"
#include "model/view/ZoomModel.h"
#include "platform/UserDefaults.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/CommandIcons.h"
#include "ui/window/ToolbarCustomizeSheet.h"

#include <QAction>
#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWidgetAction>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The buttons that run a window command: identifier, command.
const std::pair<const char *, const char *> kCommandButtons[] = {
    {"toolbarHighlight", "highlightSelection:"}, {"toolbarAddBookmark", "addBookmark:"},
    {"toolbarCorrectText", "correctText:"},      {"toolbarRedactBlock", "redactBlock:"},
    {"toolbarRedactErase", "redactErase:"},      {"toolbarInsertImage", "insertImage:"},
    {"toolbarCrop", "cropImage:"},               {"toolbarAdjust", "adjustImage:"},
    {"toolbarRotateLeft", "rotateLeft:"},        {"toolbarRotateRight", "rotateRight:"},
    {"toolbarPrint", "printDocument:"},          {"toolbarLibrary", "doLibrary:"},
    {"toolbarInfo", "toggleInspector:"},
};

// What the share button offers, each a window command.
const char *const kShareCommands[] = {"mailDocument:", "mailFlattenedDocument:", "saveToNoteService:"};

} // namespace

// The items are made before showItems runs, because that looks them up in m_items, and m_buttons
// has to be filled before the first validate, which uses its entries without a null check. The
// timer started along the way fires only after control is back in the event loop, when both are
// complete. The active view and lookup functions are called unchecked and must be set; the
// snapshot function may be empty.
DocumentToolbar::DocumentToolbar(const Actions &actions, ActiveView activeView, CommandLookup lookup,
                                 CommandItems::Snapshot snapshot, UserDefaults &defaults, QWidget *parent)
    : QToolBar(tr("Toolbar"), parent), m_activeView(std::move(activeView)), m_lookup(std::move(lookup)),
      m_snapshot(std::move(snapshot)), m_defaults(defaults),
      m_customize(new QAction(tr("Customize Toolbar…"), this))
{
    setObjectName(QStringLiteral("documentToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setToolButtonStyle(m_defaults.boolForKey(ToolbarItems::showsTextKey) ? Qt::ToolButtonTextUnderIcon
                                                                          : Qt::ToolButtonIconOnly);
    // No text-only mode: the items are made to be seen as icons.
    connect(this, &QToolBar::toolButtonStyleChanged, this, [this](Qt::ToolButtonStyle style) {
        // Setting the style here emits the same signal again, now with the icon-only style, which
        // fails this test, so the recursion ends after one step.
        if (style == Qt::ToolButtonTextOnly || style == Qt::ToolButtonFollowStyle)
            setToolButtonStyle(Qt::ToolButtonIconOnly);
    });
    connect(m_customize, &QAction::triggered, this, &DocumentToolbar::customize);
    using Item = ToolbarValidation::Item;
    m_items[u"toolbarNavigation"_s] = {addButton(Item::back, actions.back, u"goBack:"_s),
                                       addButton(Item::forward, actions.forward, u"goForward:"_s)};
    m_items[u"toolbarPageNumber"_s] = {addField(m_pageNumber, tr("Page Number"), 5)};
    // The range stays 1 to 1 until refreshFields puts in the page count of the active view.
    m_pageValidator = new QIntValidator(1, 1, m_pageNumber);
    m_pageNumber->setValidator(m_pageValidator);
    connect(m_pageNumber, &QLineEdit::returnPressed, this, &DocumentToolbar::changePageNumber);
    m_items[u"toolbarPageUpDown"_s] = {addButton(Item::pageUp, actions.previousPage, u"pageUp:"_s),
                                       addButton(Item::pageDown, actions.nextPage, u"pageDown:"_s)};
    m_items[u"toolbarScaleFactor"_s] = {addField(m_scaleFactor, tr("Zoom"), 5)};
    // The field holds a percentage while ZoomModel holds factors, hence the 100: a limit of 0.5
    // would become 50. No decimals are accepted, and standard notation keeps out input such as
    // 1e2.
    auto *zoomValidator = new QDoubleValidator(ZoomModel::kMinimumZoom * 100, ZoomModel::kMaximumZoom * 100, 0, m_scaleFactor);
    zoomValidator->setNotation(QDoubleValidator::StandardNotation);
    m_scaleFactor->setValidator(zoomValidator);
    connect(m_scaleFactor, &QLineEdit::returnPressed, this, &DocumentToolbar::changeScaleFactor);
    m_items[u"toolbarZoom"_s] = {addButton(Item::zoomOut, actions.zoomOut, u"zoomOut:"_s),
                                 addButton(Item::zoomIn, actions.zoomIn, u"zoomIn:"_s)};
    for (const auto &[identifier, command] : kCommandButtons)
        m_items[QString::fromLatin1(identifier)] = {addCommandButton(QString::fromLatin1(identifier), QString::fromLatin1(command))};
    // A button carries one command name but share offers three, so the first one stands for the
    // button when validate applies the command rules to it.
    QAction *share = addCommandButton(u"toolbarShare"_s, QString::fromLatin1(kShareCommands[0]));
    makeShareMenu(share);
    m_items[u"toolbarShare"_s] = {share};
    m_shown = ToolbarItems::fromSetting(m_defaults.objectForKey(ToolbarItems::settingKey));
    showItems();
    m_validate.setSingleShot(true);
    connect(&m_validate, &QTimer::timeout, this, &DocumentToolbar::validate);
    // The other view of a split may have taken the keyboard.
    connect(qApp, &QApplication::focusChanged, this, &DocumentToolbar::scheduleValidation);
    scheduleValidation();
}

// A button of its own running the menus' action: the menus enable their actions only while they
// are open, the button follows the view.
QAction *DocumentToolbar::addButton(ToolbarValidation::Item item, QAction *action, const QString &command)
{
    // Icon and text are taken over once; a later change to the action's text doesn't reach the
    // button.
    auto *button = new QAction(CommandIcons::forCommand(command), action->text(), this);
    // The click is passed on to the shared action, so whatever is connected to that action is
    // reached from the menu, the shortcut and the button alike.
    connect(button, &QAction::triggered, action, &QAction::trigger);
    // Keys run the action too; either way what the view can do may have changed.
    connect(action, &QAction::triggered, this, &DocumentToolbar::scheduleValidation);
    m_buttons[item] = button;
    return button;
}

// A button for a window command, found when it is used: the window makes some of its commands
// after its toolbar.
QAction *DocumentToolbar::addCommandButton(const QString &identifier, const QString &command)
{
    // The share button needs its own picture, since its command would give it the one for
    // mailDocument:.
    auto *button = new QAction(CommandIcons::forCommand(identifier == u"toolbarShare"_s ? u"share:"_s : command),
                               itemTitle(identifier), this);
    button->setToolTip(itemTitle(identifier));
    // validate passes the button to CommandItems without naming the command; this property is
    // where the name is kept.
    button->setProperty(CommandItems::kCommand, command);
    // The command is captured by value because the click comes long after this call has returned.
    // When the lookup finds no action nothing runs, but a validation is still scheduled.
    connect(button, &QAction::triggered, this, [this, command] {
        if (QAction *action = m_lookup(command))
            action->trigger();
        scheduleValidation();
    });
    m_commandButtons.append(button);
    return button;
}

// The share button opens its menu as it is pressed; the menu offers what the window can send
// the document with.
void DocumentToolbar::makeShareMenu(QAction *share)
{
    auto *menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Clearing takes the window's actions out of the menu without deleting them, because the
        // menu doesn't own them. Filling it anew at each opening picks up commands the window has
        // made since.
        menu->clear();
        // One snapshot serves the whole menu, so its entries are judged by the same state of the
        // window.
        const CommandSnapshot snapshot = m_snapshot ? m_snapshot() : CommandSnapshot();
        for (const char *command : kShareCommands)
            if (QAction *action = m_lookup(QString::fromLatin1(command))) {
                // This is the window's own action, not a copy, so applying the snapshot changes
                // its state wherever else it appears. A command without an action gets no entry.
                menu->addAction(action);
                CommandItems::apply(action, snapshot);
            }
    });
    share->setMenu(menu);
}

// The list is cleaned by fromSetting before it is stored, so the settings hold what is really
// shown, not what the caller passed in.
void DocumentToolbar::setItems(const QStringList &identifiers)
{
    m_shown = ToolbarItems::fromSetting(identifiers);
    m_defaults.setObject(ToolbarItems::settingKey, m_shown);
    showItems();
}

// Rebuilds the bar from m_shown. removeAction takes an action off without deleting it, so the
// actions in m_items, owned by the toolbar, can be added again in another order. The loop is free
// to remove as it goes because actions() returns a list of its own.
void DocumentToolbar::showItems()
{
    for (QAction *action : actions())
        removeAction(action);
    for (const QString &identifier : std::as_const(m_shown))
        for (QAction *action : m_items.value(identifier)) {
            addAction(action);
            // The toolbar makes the tool button for a plain action when the action is added, so
            // the settings below must be repeated after each rebuild. For the fields the widget is
            // a line edit, the cast gives null and they are skipped.
            auto *button = qobject_cast<QToolButton *>(widgetForAction(action));
            if (!button)
                continue;
            button->setAccessibleName(action->text());
            // With an instant popup, a press opens the menu and doesn't trigger the action, so the
            // command connected to the share button isn't run by the press.
            if (action->menu())
                button->setPopupMode(QToolButton::InstantPopup);
        }
    m_validation.reset();
    // validate passes over command buttons that are off the bar, so one that has just come back
    // still has its old state until this pass has run.
    scheduleValidation();
}

// The table is built at the first call, and its titles stay in the language in use then. An
// identifier it doesn't hold gives an empty title.
QString DocumentToolbar::itemTitle(const QString &identifier)
{
    static const QHash<QString, QString> titles{
        {u"toolbarNavigation"_s, tr("Back/Forward")},     {u"toolbarPageNumber"_s, tr("Page Number")},
        {u"toolbarPageUpDown"_s, tr("Page Up/Down")},     {u"toolbarScaleFactor"_s, tr("Zoom Factor")},
        {u"toolbarZoom"_s, tr("Zoom Out/In")},            {u"toolbarHighlight"_s, tr("Highlight")},
        {u"toolbarAddBookmark"_s, tr("Add Bookmark")},    {u"toolbarCorrectText"_s, tr("Correct Text")},
        {u"toolbarRedactBlock"_s, tr("Redact by Blocking Out")}, {u"toolbarRedactErase"_s, tr("Redact by Erasing")},
        {u"toolbarInsertImage"_s, tr("Insert Image")},    {u"toolbarCrop"_s, tr("Crop Image")},
        {u"toolbarAdjust"_s, tr("Adjust Image")},         {u"toolbarRotateLeft"_s, tr("Rotate Left")},
        {u"toolbarRotateRight"_s, tr("Rotate Right")},    {u"toolbarPrint"_s, tr("Print")},
        {u"toolbarShare"_s, tr("Share")},                 {u"toolbarLibrary"_s, tr("Library")},
        {u"toolbarInfo"_s, tr("Info")},
    };
    return titles.value(identifier);
}

void DocumentToolbar::customize()
{
    // The sheet is offered the full set of items, shown or not. An item with two actions is
    // pictured by its first, so Back/Forward gets the back icon; the fields' actions were given no
    // icon.
    QList<ToolbarCustomizeSheet::Item> all;
    for (const QString &identifier : ToolbarItems::all()) {
        const QList<QAction *> actions = m_items.value(identifier);
        const QAction *first = actions.value(0);
        all.append({identifier, itemTitle(identifier), first ? first->icon() : QIcon()});
    }
    auto *sheet = new ToolbarCustomizeSheet(all, m_shown, ToolbarItems::defaultItems(), toolButtonStyle(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result is handled here. Cancelling emits no accepted signal
    // and leaves both toolbar and settings as they were.
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        setItems(sheet->shownItems());
        setToolButtonStyle(sheet->buttonStyle());
        // Stored as a yes or no for text under the icons, which is how the constructor reads it
        // back.
        m_defaults.setObject(ToolbarItems::showsTextKey, sheet->buttonStyle() == Qt::ToolButtonTextUnderIcon);
    });
    sheet->open();
}

// exec blocks until the menu closes, which is why the menu can live on the stack. It is made anew
// each time, so the check marks are set from the current style and need no action group to keep
// them exclusive.
void DocumentToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const std::pair<QString, Qt::ToolButtonStyle> styles[] = {{tr("Icon Only"), Qt::ToolButtonIconOnly},
                                                              {tr("Icon and Text"), Qt::ToolButtonTextUnderIcon}};
    for (const auto &[title, style] : styles) {
        QAction *item = menu.addAction(title, this, [this, style] {
            setToolButtonStyle(style);
            m_defaults.setObject(ToolbarItems::showsTextKey, style == Qt::ToolButtonTextUnderIcon);
        });
        item->setCheckable(true);
        item->setChecked(toolButtonStyle() == style);
    }
    menu.addSeparator();
    menu.addAction(m_customize);
    menu.exec(event->globalPos());
    event->accept();
}

// The signals of a view that isn't active may schedule a pass too; that does no harm, since
// validate reads the active view whichever one sent the signal.
void DocumentToolbar::watchView(RZPDFDocDisplay *view)
{
    connect(view, &RZPDFDocDisplay::startingPageInViewChanged, this, &DocumentToolbar::scheduleValidation);
    connect(view, &RZPDFDocDisplay::scaleFactorInViewChanged, this, &DocumentToolbar::scheduleValidation);
    connect(view, &RZPDFDocDisplay::documentChanged, this, &DocumentToolbar::scheduleValidation);
    QScrollBar *scroller = view->verticalScrollBar();
    // A new range can move an end away from a value that hasn't changed, so it always asks for a
    // validation.
    connect(scroller, &QScrollBar::rangeChanged, this, &DocumentToolbar::scheduleValidation);
    // A scroll matters only when it reaches or leaves an end of the pages.
    connect(scroller, &QScrollBar::valueChanged, this, [this, view, scroller](int value) {
        // m_scrollEnds is what validate last saw. With a range of 0 to 1000, going from 500 to 600
        // leaves the pair at true, true and schedules nothing; arriving at 1000 makes it true,
        // false and does. The pair describes the active view, so the other view of a split must
        // not be compared with it.
        if (view == m_activeView() && view->layout().continuousScrolling()
            && std::pair(value > scroller->minimum(), value < scroller->maximum()) != m_scrollEnds)
            scheduleValidation();
    });
}

// Starting a timer that is already running restarts it, so many calls within one event end in a
// single pass.
void DocumentToolbar::scheduleValidation()
{
    if (m_validationEnabled)
        m_validate.start(0);
}

// Without a view or a document the default state is returned, with present not set. Navigation is
// asked only when there are pages, while the zoom answers don't depend on them.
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
    // Validation may have been switched off after the timer was started.
    if (!m_validationEnabled)
        return;
    ++m_validations;
    const ToolbarValidation::ViewState state = viewState();
    // Kept even when no button changes, since the scroll handler compares with the state last
    // validated.
    m_scrollEnds = {state.scrollValue > state.scrollMinimum, state.scrollValue < state.scrollMaximum};
    // No answers means that nothing is to change, and the buttons are left untouched.
    if (const auto answers = m_validation.update(state))
        for (int item = 0; item < ToolbarValidation::itemCount; ++item)
            m_buttons[item]->setEnabled((*answers)[item]);
    // The command buttons shown follow the window's command rules; hidden ones wait.
    std::optional<CommandSnapshot> snapshot;
    // The snapshot is taken at the first button found on the bar and shared by the rest; with no
    // command button shown, none is taken.
    for (QAction *button : std::as_const(m_commandButtons)) {
        if (!widgetForAction(button))
            continue;
        if (!snapshot)
            snapshot = m_snapshot ? m_snapshot() : CommandSnapshot();
        CommandItems::apply(button, *snapshot);
    }
}

// Sets the caller's pointer to the new field, so the constructor can attach a validator right
// after the call. The width is that of characters + 2 zeros in the field's font, so 5 gives room
// for seven.
QAction *DocumentToolbar::addField(QLineEdit *&field, const QString &toolTip, int characters)
{
    field = new QLineEdit(this);
    field->setToolTip(toolTip);
    field->setAccessibleName(toolTip);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(u'0') * (characters + 2));
    field->installEventFilter(this);
    // An action of its own keeps the field while the item is taken off the toolbar.
    auto *item = new QWidgetAction(this);
    // The action takes ownership of the field here, so the field lives as long as its item.
    item->setDefaultWidget(field);
    item->setText(toolTip);
    return item;
}

void DocumentToolbar::refreshFields()
{
    RZPDFDocDisplay *view = m_activeView();
    const qint64 pages = view ? view->layout().pageCount() : 0;
    // The upper limit is held at 1 or more, so an empty document gives 1 to 1 and not a range that
    // ends before it starts.
    m_pageValidator->setRange(1, int(std::max<qint64>(pages, 1)));
    m_pageNumber->setEnabled(pages > 0);
    m_scaleFactor->setEnabled(view != nullptr);
    // A field with the focus is left alone, or a page change would overwrite what is being typed.
    // Pages count from 0 in the view and from 1 here: page 4 shows as 5, and a negative answer
    // shows as 1. A count above 0 also proves that view isn't null.
    if (!m_pageNumber->hasFocus())
        m_pageNumber->setText(pages > 0 ? QString::number(std::max<qint64>(view->pageClosestToCenter(), 0) + 1) : QString());
    // A zoom of 1.25 shows as 125.
    if (!m_scaleFactor->hasFocus())
        m_scaleFactor->setText(view ? QString::number(qRound(view->zoom() * 100)) : QString());
}

// A number the validator took is in range: the page becomes the starting page.
void DocumentToolbar::changePageNumber()
{
    // Typing 12 goes to page index 11. The field normally still has the focus afterwards, so
    // refreshFields leaves its text and updates the other field.
    if (RZPDFDocDisplay *view = m_activeView())
        view->goToPage(m_pageNumber->text().toLongLong() - 1);
    refreshFields();
}

void DocumentToolbar::changeScaleFactor()
{
    // The text is read in the field's locale and turned from percent into a factor: 150 becomes
    // 1.5.
    if (RZPDFDocDisplay *view = m_activeView())
        view->setZoom(float(m_scaleFactor->locale().toDouble(m_scaleFactor->text()) / 100));
    refreshFields();
}

// Sees the fields' events before they do, as installed by addField. Returning true ends the
// handling of the key, so the focus stays in the field while the pages move; without a view the
// key takes its normal way.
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
