#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QPointer>
#include <memory>
#include <vector>

class ObjectEditCommands;
class RZPDFDocument;
class RZPDFImprint;

// The form fields pane's list: for each page with fields, a page row then the page's text
// fields, buttons and choice fields in the order of its object list (the order the page view
// numbers them), the fields that identify a submitted document left out. A field dragged within
// its page moves in the page's object list through the page view's object commands, one undo
// step. Drags carry a MIME type of ours with
// a token of this process, so that rows from elsewhere are never taken. Widget-free; main thread.
class FormFieldsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static inline const QString kRowMimeType = QStringLiteral("application/x-folvex-formfieldrow");
    enum Role { PageRole = Qt::UserRole + 1, IsPageRole, TypeRole };
    struct Row
    {
        qint64 page = 0;
        // None for the page's row.
        std::shared_ptr<RZPDFImprint> field;
    };

    // `objects` restack the fields; without them nothing moves.
    FormFieldsModel(const std::shared_ptr<RZPDFDocument> &document, ObjectEditCommands *objects,
                    QObject *parent = nullptr);

    void refresh();
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    const Row &row(int index) const { return m_rows.at(size_t(index)); }
    // "text", "button" or "choice".
    static QString typeName(const RZPDFImprint &field);

    // Whether the field of row `source` may be dropped above row `proposed` (the row count for
    // the end): within its own page, and only where the order changes.
    bool canMove(int source, int proposed) const;
    // Moves the field before the proposed row's field, or after its page's last field, and
    // reads the list again.
    bool move(int source, int proposed);

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {kRowMimeType}; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

private:
    // The dragged row, when the data is a row of this process; -1 otherwise.
    int draggedRow(const QMimeData *data) const;
    // The row whose field the drop lands after or before; -1 for none.
    int referenceRow(int proposed) const;

    std::weak_ptr<RZPDFDocument> m_document;
    QPointer<ObjectEditCommands> m_objects;
    std::vector<Row> m_rows;
};
