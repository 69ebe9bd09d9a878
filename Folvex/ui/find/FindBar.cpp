/*
 * Lays out the find controls and turns user input into signals, leaving the searching and editing
 * to whoever is connected. One combo box holds both the four modes and a checkable Ignore Case
 * item, so its handlers must tell a mode change from a toggle. m_currentMode is the mode in force;
 * it picks the visible container and is what the combo returns to after a toggle. The action
 * buttons of the different modes share two signals, so the receiver has to read mode() and the
 * matching getter to know what to do.
 */
#include "ui/find/FindBar.h"

#include "services/settings/QBPreferencesManager.h"
#include "ui/window/HighlightMenu.h"
#include "ui/window/HighlightPopUpButton.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lies outside the mode tags 0 to 3, so an item's data alone tells Ignore Case from a mode.
constexpr int kIgnoreCaseTag = 101;
// These two go out through navigate, which the find window connects directly to
// performAltFindPanelAction, so they must agree with the tags handled there.
constexpr int kPreviousTag = 3;
constexpr int kNextTag = 2;

} // namespace

FindBar::FindBar(QWidget *parent)
    : QWidget(parent), m_mode(new QComboBox(this)), m_query(new QLineEdit(this)), m_showResults(new QToolButton(this)),
      m_replacement(new QLineEdit(this)), m_redactionStyle(new QComboBox(this)), m_highlightColor(new HighlightPopUpButton(QBPreferencesManager::sharedManager(), this)),
      m_busy(new QProgressBar(this))
{
    // The titles stand in the order of the Mode enum, so index, tag and mode are the same number:
    // Redact is 2 in all three.
    const QStringList modes{tr("Find"), tr("Replace"), tr("Redact"), tr("Highlight")};
    for (int tag = 0; tag < modes.size(); ++tag)
        m_mode->addItem(modes[tag], tag);
    // The separator takes index 4 and Ignore Case index 5, behind the modes, so the mode indexes
    // stay unshifted.
    m_mode->insertSeparator(m_mode->count());
    m_mode->addItem(tr("Ignore Case"), kIgnoreCaseTag);
    // The cast relies on the standard item model a QComboBox has by default. The initial check
    // matches m_ignoreCase, which starts as true.
    auto *items = qobject_cast<QStandardItemModel *>(m_mode->model());
    items->item(m_mode->count() - 1)->setCheckState(Qt::Checked);
    // Picking Ignore Case makes it the current item for a moment; the tag test keeps that from
    // being taken as a mode.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && m_mode->itemData(index).toInt() != kIgnoreCaseTag)
            setMode(index);
    });
    // activated fires on a user's choice, not on setCurrentIndex, so code that changes the mode
    // can't flip the case setting.
    connect(m_mode, &QComboBox::activated, this, &FindBar::ignoreCaseChosen);

    m_query->setPlaceholderText(tr("Search"));
    m_query->setClearButtonEnabled(true);
    m_query->setMinimumWidth(80);
    connect(m_query, &QLineEdit::textChanged, this, &FindBar::searchRequested);
    // Return repeats the search for unchanged text, which textChanged wouldn't report.
    connect(m_query, &QLineEdit::returnPressed, this, [this] { Q_EMIT searchRequested(m_query->text()); });
    // Tool buttons: narrow enough to leave the field its room in a small window.
    auto *previous = new QToolButton(this);
    auto *next = new QToolButton(this);
    previous->setText(tr("Previous"));
    next->setText(tr("Next"));
    connect(previous, &QToolButton::clicked, this, [this] { Q_EMIT navigate(kPreviousTag); });
    connect(next, &QToolButton::clicked, this, [this] { Q_EMIT navigate(kNextTag); });
    m_showResults->setText(tr("Results"));
    m_showResults->setCheckable(true);
    m_showResults->setChecked(true);
    connect(m_showResults, &QToolButton::toggled, this, &FindBar::resultsShown);
    // An empty range makes the bar run without showing a percentage.
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(60);
    m_busy->hide();

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_mode);
    bar->addWidget(m_query, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_showResults);
    bar->addWidget(m_busy);

    m_replacement->setPlaceholderText(tr("Replace with"));
    m_redactionStyle->addItems({tr("Block"), tr("Erase")});
    // Indexed by mode. Find has no controls of its own, so its entry is null and loops over the
    // list must skip it.
    m_containers = {nullptr, modeContainer(tr("Replace"), tr("Replace All"), {m_replacement}),
                    modeContainer(tr("Redact"), tr("Redact All"), {new QLabel(tr("Style:"), this), m_redactionStyle}),
                    modeContainer(tr("Highlight"), tr("Highlight All"),
                                  {new QLabel(tr("Colour:"), this), m_highlightColor})};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    for (QWidget *container : m_containers) {
        if (container)
            layout->addWidget(container);
    }
    setMode(find);
}

// Builds one mode's row, hidden until setMode shows it. The replacement field takes the spare
// width; in the other rows the trailing stretch pushes the buttons to the right.
QWidget *FindBar::modeContainer(const QString &one, const QString &all, const QList<QWidget *> &controls)
{
    auto *container = new QWidget(this);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        row->addWidget(control, control == m_replacement ? 1 : 0);
    row->addStretch();
    auto *oneButton = new QPushButton(one, container);
    auto *allButton = new QPushButton(all, container);
    connect(oneButton, &QPushButton::clicked, this, &FindBar::actOnSelected);
    connect(allButton, &QPushButton::clicked, this, &FindBar::actOnAll);
    row->addWidget(oneButton);
    row->addWidget(allButton);
    container->hide();
    return container;
}

// Runs for any item the user picks and leaves modes to the currentIndexChanged handler. For Ignore
// Case it flips the flag, redraws the check mark, returns the combo to the current mode and asks
// for a search, since the text itself hasn't changed.
void FindBar::ignoreCaseChosen(int index)
{
    if (m_mode->itemData(index).toInt() != kIgnoreCaseTag)
        return;
    m_ignoreCase = !m_ignoreCase;
    auto *items = qobject_cast<QStandardItemModel *>(m_mode->model());
    items->item(index)->setCheckState(m_ignoreCase ? Qt::Checked : Qt::Unchecked);
    // The pop-up keeps showing the mode.
    m_mode->setCurrentIndex(m_currentMode);
    Q_EMIT searchRequested(m_query->text());
}

int FindBar::mode() const
{
    return m_currentMode;
}

// Out-of-range values are clamped, so 7 becomes highlight and -1 becomes find. Moving the combo
// calls back into this method with the same mode; the index then already matches, which ends the
// recursion.
void FindBar::setMode(int mode)
{
    m_currentMode = std::clamp(mode, int(find), int(highlight));
    if (m_mode->currentIndex() != m_currentMode)
        m_mode->setCurrentIndex(m_currentMode);
    for (qsizetype i = 0; i < m_containers.size(); ++i) {
        if (m_containers[i])
            m_containers[i]->setVisible(i == m_currentMode);
    }
}

QString FindBar::replacementText() const
{
    return m_replacement->text();
}

Redaction::Mode FindBar::redactionMode() const
{
    return m_redactionStyle->currentIndex() == 0 ? Redaction::Mode::block : Redaction::Mode::erase;
}

// Falls back to the default highlight color index from the preferences when the pop-up has no
// selected item.
MarkupChoice FindBar::highlightChoice() const
{
    QBPreferencesManager &preferences = QBPreferencesManager::sharedManager();
    const QAction *item = m_highlightColor->selectedItem();
    return MarkupChoice::forItem(item ? item->data().toInt() : HighlightColors::defaultHighlightColorIndex(preferences.userDefaults()),
                                 preferences.userDefaults(), HighlightMenu::customColors(preferences));
}

void FindBar::actionStarted()
{
    ++m_actionsRunning;
    m_busy->show();
}

// Starts and ends are counted because actions can overlap: after two starts and one end the count
// is 1 and the bar stays. The floor at 0 keeps an unmatched end from cancelling out a later start.
void FindBar::actionEnded()
{
    m_actionsRunning = std::max(0, m_actionsRunning - 1);
    m_busy->setVisible(m_actionsRunning > 0);
}

#include "moc_FindBar.cpp"
