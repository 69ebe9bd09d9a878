/*
 * Shows the papers as a grid of icons with orientation buttons and keeps the user's picks in a
 * StationeryChoice for the owner to read. Paper size and orientation go into the choice first,
 * then reloadPreviews() draws the icons from it, so a setter must change the choice before it
 * redraws. Clicks in the grid travel the other way, from the selection model through
 * selectionChanged() into the choice. A row of the item model is an index into
 * PaperType::paperTypes(), and both directions depend on that match.
 */
#include "ui/stationery/StationeryWindow.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A white sheet with a folded corner, for the orientation buttons.
QIcon sheetIcon(QSizeF size, double ratio)
{
    const PaperType blank = PaperType::atIndex(0);
    return QIcon(QPixmap::fromImage(blank.image(size, true, true, ratio)));
}

// Auto-exclusive buttons exclude each other only under the same parent, so both orientation
// buttons must be given the same `parent`. `sheet` is in logical units; `ratio` only makes the
// drawing sharper.
QToolButton *orientationButton(const QString &title, QSizeF sheet, double ratio, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setToolTip(title);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setIcon(sheetIcon(sheet, ratio));
    button->setIconSize(sheet.toSize());
    return button;
}

} // namespace

StationeryWindow::StationeryWindow(QWidget *parent)
    : QDialog(parent), m_grid(new QListView(this)), m_items(new QStandardItemModel(this))
{
    setWindowTitle(tr("Stationery"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSpacing(StationeryChoice::kLineSpacing / 2);
    m_grid->setContentsMargins(StationeryChoice::kSectionInset, StationeryChoice::kSectionInset,
                               StationeryChoice::kSectionInset, StationeryChoice::kSectionInset);
    // A minimum size enlarges the grid at once, so the first reloadPreviews() below already finds
    // the width of 600 before any layout has run.
    m_grid->setMinimumSize(kGridWidth, 420);
    m_grid->setModel(m_items);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &StationeryWindow::selectionChanged);
    // Return and Enter reach the dialog's default button; a double click confirms as well.
    connect(m_grid, &QListView::doubleClicked, this, &QDialog::accept);

    const double ratio = devicePixelRatioF();
    m_portrait = orientationButton(tr("Portrait"), {28, 36}, ratio, this);
    m_landscape = orientationButton(tr("Landscape"), {36, 28}, ratio, this);
    m_portrait->setChecked(true);
    connect(m_portrait, &QToolButton::clicked, this, [this] { setLandscape(false); });
    connect(m_landscape, &QToolButton::clicked, this, [this] { setLandscape(true); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *choose = buttons->addButton(tr("Choose"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    choose->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_portrait);
    bottom->addWidget(m_landscape);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(bottom);

    // The rows are made here, so the first paper can only be selected afterwards. That selection
    // goes through selectionChanged() and records row 0 in the choice.
    reloadPreviews();
    m_grid->setCurrentIndex(m_items->index(0, 0));
    updateOrientationButtons();
}

void StationeryWindow::setPaperSize(QSizeF size)
{
    m_choice.setPaperSize(size);
    reloadPreviews();
}

// Also callable from outside, so the buttons are set from the choice and not only by their own
// clicks. setChecked() emits no clicked(), so this does not call itself again.
void StationeryWindow::setLandscape(bool landscape)
{
    m_choice.setLandscape(landscape);
    updateOrientationButtons();
    reloadPreviews();
}

// The items' side follows from the grid's width, so a new width needs new images.
void StationeryWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    reloadPreviews();
}

// Auto-exclusion ignores unchecking the checked button, so going back to portrait takes effect on
// the second line, where checking Portrait releases Landscape.
void StationeryWindow::updateOrientationButtons()
{
    m_landscape->setChecked(m_choice.landscape());
    m_portrait->setChecked(!m_choice.landscape());
}

void StationeryWindow::selectionChanged()
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedIndexes();
    // An empty selection is recorded as no paper, not as row 0.
    m_choice.setSelectedIndex(selected.isEmpty() ? std::nullopt : std::optional<qsizetype>(selected.first().row()));
}

void StationeryWindow::reloadPreviews()
{
    const int side = StationeryChoice::itemSide(m_grid->width());
    // A grid too narrow for an item keeps its earlier icons.
    if (side <= 0)
        return;
    const QSize item(side, side);
    const QSizeF preview = m_choice.previewSize(item);
    const double ratio = devicePixelRatioF();
    const auto &types = PaperType::paperTypes();
    // The selection stays on the same paper.
    const std::optional<qsizetype> selected = m_choice.selectedIndex();
    // Until this method returns, selecting the paper again at the end does not reach
    // selectionChanged(), so a redraw leaves the choice as it was.
    const QSignalBlocker blocker(m_grid->selectionModel());
    // Rows are made when their number differs from that of the papers, as on the first call. Later
    // calls only replace icons.
    if (m_items->rowCount() != types.size()) {
        m_items->clear();
        for (const PaperType &paper : types) {
            auto *entry = new QStandardItem;
            entry->setToolTip(paper.kind.name.isEmpty() ? tr("Blank") : paper.kind.name);
            m_items->appendRow(entry);
        }
    }
    for (qsizetype index = 0; index < types.size(); ++index) {
        // The preview centred in its item.
        QImage cell(item * ratio, QImage::Format_ARGB32_Premultiplied);
        // With a side of 101 and a ratio of 2 the image has 202 × 202 pixels, while the painter
        // still works in coordinates from 0 to 101.
        cell.setDevicePixelRatio(ratio);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        // A preview 78 wide in a side of 101 starts at (101 - 78) / 2 = 11.5; the division is in
        // floating point, so the half is kept.
        const QPointF origin((side - preview.width()) / 2, (side - preview.height()) / 2);
        painter.drawImage(origin, types.at(index).image(preview, true, true, ratio));
        // Painting has to end before the image is turned into a pixmap.
        painter.end();
        m_items->item(int(index))->setIcon(QIcon(QPixmap::fromImage(cell)));
    }
    m_grid->setIconSize(item);
    m_grid->setGridSize(item + QSize(StationeryChoice::kLineSpacing, StationeryChoice::kLineSpacing));
    if (selected)
        m_grid->setCurrentIndex(m_items->index(int(*selected), 0));
}
