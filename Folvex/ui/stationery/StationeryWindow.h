#pragma once

#include "model/stationery/StationeryChoice.h"

#include <QDialog>

class QListView;
class QStandardItemModel;
class QToolButton;

// The stationery window: the 35 papers as a grid of previews drawn at the proportions of the
// paper size, portrait and landscape buttons, Choose and Cancel. It only records the choice;
// its owner makes the page once it is accepted (Return, Enter, Choose or a double click).
// Reused by its owner, so the selection, orientation and size stay between uses. Main thread.
class StationeryWindow : public QDialog
{
    Q_OBJECT
public:
    // The grid's width, which gives it 101-point items.
    static constexpr int kGridWidth = 600;

    explicit StationeryWindow(QWidget *parent = nullptr);

    const StationeryChoice &choice() const { return m_choice; }
    // Stored portrait; the previews are drawn again.
    void setPaperSize(QSizeF size);
    void setLandscape(bool landscape);
    PaperType selectedPaperType() const { return m_choice.selectedPaperType(); }
    QListView *grid() const { return m_grid; }
    QToolButton *portraitButton() const { return m_portrait; }
    QToolButton *landscapeButton() const { return m_landscape; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadPreviews();
    void updateOrientationButtons();
    void selectionChanged();

    StationeryChoice m_choice;
    QListView *m_grid;
    QStandardItemModel *m_items;
    QToolButton *m_portrait;
    QToolButton *m_landscape;
};
