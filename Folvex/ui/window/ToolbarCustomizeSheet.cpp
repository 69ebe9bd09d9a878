/*
 * Lets the user move items between an available list and a toolbar list, and holds the result for
 * the caller to read through shownItems() and buttonStyle(); nothing is applied here. Each row
 * carries its item's identifier in Qt::UserRole, which links it back to m_all. fill() rebuilds
 * both lists from an ordered list of identifiers and serves the opening state, removal and the
 * default set, while adding and moving shift rows in place.
 */
#include "ui/window/ToolbarCustomizeSheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ToolbarCustomizeSheet::ToolbarCustomizeSheet(const QList<Item> &all, const QStringList &shown, const QStringList &defaults,
                                             Qt::ToolButtonStyle style, QWidget *parent)
    : QDialog(parent), m_all(all), m_defaults(defaults), m_available(new QListWidget(this)),
      m_shown(new QListWidget(this)), m_style(new QComboBox(this))
{
    setWindowTitle(tr("Customize Toolbar"));
    setWindowModality(Qt::WindowModal);
    for (QListWidget *list : {m_available, m_shown}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setIconSize(QSize(24, 24));
    }
    m_available->setObjectName(QStringLiteral("availableItems"));
    m_shown->setObjectName(QStringLiteral("shownItems"));
    // The slot ignores the clicked item and acts on the whole selection, just as the button does.
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizeSheet::addSelected);
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizeSheet::removeSelected);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Available items:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Toolbar items:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addWidget(m_shown, 1, 2);
    auto *middle = new QVBoxLayout;
    auto button = [this, middle](const QString &title, auto slot) {
        auto *made = new QPushButton(title, this);
        // Push buttons in a dialog are auto-default, so Enter could otherwise press one of these
        // instead of OK.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, slot);
        middle->addWidget(made);
    };
    middle->addStretch();
    button(tr("Add →"), [this] { addSelected(); });
    button(tr("← Remove"), [this] { removeSelected(); });
    button(tr("Move Up"), [this] { moveSelected(-1); });
    button(tr("Move Down"), [this] { moveSelected(1); });
    middle->addStretch();
    button(tr("Default Set"), [this] { useDefaults(); });
    grid->addLayout(middle, 1, 1);

    m_style->addItem(tr("Icon Only"), int(Qt::ToolButtonIconOnly));
    m_style->addItem(tr("Icon and Text"), int(Qt::ToolButtonTextUnderIcon));
    // Any style other than text under the icon is offered as Icon Only.
    m_style->setCurrentIndex(style == Qt::ToolButtonTextUnderIcon ? 1 : 0);
    auto *show = new QFormLayout;
    show->addRow(tr("Show:"), m_style);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(show);
    layout->addWidget(buttons);
    fill(shown);
}

// The item belongs to no list yet; the list it is added to takes ownership.
QListWidgetItem *ToolbarCustomizeSheet::makeItem(const Item &item) const
{
    auto *made = new QListWidgetItem(item.icon, item.title);
    made->setData(Qt::UserRole, item.identifier);
    made->setToolTip(item.title);
    return made;
}

// Each item is in one list: the toolbar's in their order, the others in the offered order.
void ToolbarCustomizeSheet::fill(const QStringList &shown)
{
    // Clearing deletes the rows, so item pointers taken before a fill() are dangling after it.
    m_available->clear();
    m_shown->clear();
    // The outer loop sets the order. An identifier that matches no item in m_all adds no row.
    for (const QString &identifier : shown)
        for (const Item &item : std::as_const(m_all))
            if (item.identifier == identifier)
                m_shown->addItem(makeItem(item));
    for (const Item &item : std::as_const(m_all))
        if (!shown.contains(item.identifier))
            m_available->addItem(makeItem(item));
}

QStringList ToolbarCustomizeSheet::shownItems() const
{
    QStringList identifiers;
    for (int row = 0; row < m_shown->count(); ++row)
        identifiers.append(m_shown->item(row)->data(Qt::UserRole).toString());
    return identifiers;
}

Qt::ToolButtonStyle ToolbarCustomizeSheet::buttonStyle() const
{
    return Qt::ToolButtonStyle(m_style->currentData().toInt());
}

// The chosen items go after the toolbar's selected item, else at its end.
void ToolbarCustomizeSheet::addSelected()
{
    // With row 2 of 5 selected the insertion starts at 3; with nothing selected it starts at 5.
    // The current row alone is not enough, as it can remain after its selection is gone.
    int at = m_shown->currentRow() >= 0 && m_shown->currentItem()->isSelected() ? m_shown->currentRow() + 1 : m_shown->count();
    const QList<QListWidgetItem *> chosen = m_available->selectedItems();
    // Leaves just the newly added items selected at the end.
    m_shown->clearSelection();
    // The row advances only past items that stay: taking one moves the next item up into the same
    // row.
    for (int row = 0; row < m_available->count();) {
        QListWidgetItem *item = m_available->item(row);
        if (!chosen.contains(item)) {
            ++row;
            continue;
        }
        // takeItem() gives up ownership and insertItem() takes it over. Counting `at` up keeps
        // several added items in their offered order.
        m_shown->insertItem(at++, m_available->takeItem(row));
        item->setSelected(true);
    }
}

void ToolbarCustomizeSheet::removeSelected()
{
    // Works on identifiers and refills, so that a removed item returns to its offered place in the
    // available list and not to its end.
    const QList<QListWidgetItem *> chosen = m_shown->selectedItems();
    QStringList shown = shownItems();
    for (const QListWidgetItem *item : chosen)
        shown.removeOne(item->data(Qt::UserRole).toString());
    fill(shown);
}

// Moves the current row alone, even when several are selected. Stops at either end of the list.
void ToolbarCustomizeSheet::moveSelected(int by)
{
    const int row = m_shown->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_shown->count())
        return;
    // The row is taken out before the insertion, so `to` is its final index: moving row 1 by 1
    // puts it at row 2.
    m_shown->insertItem(to, m_shown->takeItem(row));
    // Keeps the moved item current, so pressing the button again moves the same one further.
    m_shown->setCurrentRow(to);
}

void ToolbarCustomizeSheet::useDefaults()
{
    // Resets the items only; the chosen button style stays.
    fill(m_defaults);
}
