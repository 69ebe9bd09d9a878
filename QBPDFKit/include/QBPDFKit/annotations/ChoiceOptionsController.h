#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <optional>

namespace qbpdf {

// One option of a choice field: the display text and the export value (empty when the option
// has a display text only).
struct QBPDFKIT_EXPORT ChoiceOption
{
    QString name;
    QString value;
    bool operator==(const ChoiceOption &) const = default;
};

// The options of a choice field as an editable table for the application's editors: column 0
// "name", column 1 "value"; new rows are empty options. The selected options are kept as row
// indexes (none until a selection is read or set). Main thread.
class QBPDFKIT_EXPORT ChoiceOptionsController : public QAbstractTableModel
{
public:
    enum Column { NameColumn = 0, ValueColumn = 1 };

    explicit ChoiceOptionsController(const QList<ChoiceOption> &options = {});

    const QList<ChoiceOption> &options() const { return m_options; }
    void setOptions(const QList<ChoiceOption> &options);
    // Selected rows, ascending and without repeats.
    const std::optional<QList<qsizetype>> &selectionIndexes() const { return m_selection; }
    void setSelectionIndexes(const QList<qsizetype> &indexes);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // "name" and "value", the keys the editors bind.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    // Selected rows at or after the removed ones move with them; removed ones leave the selection.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    QList<ChoiceOption> m_options;
    std::optional<QList<qsizetype>> m_selection;
};

}
