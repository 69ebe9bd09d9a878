/*
 * Flattens a document's form fields into one list of page rows and field rows, and turns a drag
 * inside that list into a restacking of the page's objects. refresh() builds m_rows, from which
 * rowCount, data and flags answer. A drag starts in mimeData and comes back through
 * canDropMimeData and dropMimeData, which decode the row with draggedRow and hand it to canMove
 * and move. A successful move ends in refresh(), so a row number kept from before it may name
 * another row.
 */
#include "model/sidebar/FormFieldsModel.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

const QStringList kIdentityFieldNames{u"com.folvex.docID"_s,    u"com.folvex.docTitle"_s,  u"com.tavrel.docID"_s,
                                      u"com.tavrel.docTitle"_s, u"com.dernwick.docID"_s, u"com.dernwick.docTitle"_s};

// A field without a name is listed too, since only its name can mark it as an identity field.
bool isListed(const RZPDFImprint &imprint)
{
    const ImprintKind kind = imprint.kind();
    if (kind != ImprintKind::textField && kind != ImprintKind::buttonField && kind != ImprintKind::choiceField)
        return false;
    const std::optional<QString> name = imprint.fieldName();
    return !name || !kIdentityFieldNames.contains(*name);
}

// Drags from another process, or another run, carry another token.
const QByteArray &processToken()
{
    // Made on the first call and then kept, so mimeData and draggedRow compare the same value.
    // Hexadecimal digits hold no space, which lets a space separate the token from the row number.
    static const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return token;
}

} // namespace

FormFieldsModel::FormFieldsModel(const std::shared_ptr<RZPDFDocument> &document, ObjectEditCommands *objects,
                                 QObject *parent)
    : QAbstractListModel(parent), m_document(document), m_objects(objects)
{
    refresh();
}

void FormFieldsModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    if (const auto document = m_document.lock()) {
        const auto pages = document->pages();
        for (qint64 index = 0; index < pages.size(); ++index) {
            if (!pages[index]->hasImprints())
                continue;
            bool pageRow = false;
            for (const auto &imprint : *pages[index]->imprints()) {
                if (!imprint || !isListed(*imprint))
                    continue;
                // The page row goes in just before the first listed field, so a page without
                // listed fields gets no row and a page row is always followed by a field.
                // referenceRow relies on this when it steps up one row.
                if (!std::exchange(pageRow, true))
                    m_rows.push_back({index, nullptr});
                m_rows.push_back({index, imprint});
            }
        }
    }
    endResetModel();
}

int FormFieldsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString FormFieldsModel::typeName(const RZPDFImprint &field)
{
    switch (field.kind()) {
    case ImprintKind::textField:
        return u"text"_s;
    case ImprintKind::buttonField:
        return u"button"_s;
    default:
        return u"choice"_s;
    }
}

QVariant FormFieldsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows.at(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole: {
        if (row.field)
            return row.field->fieldName().value_or(QString());
        int count = 0;
        // Counts the fields down to the next page row or the end of the list. With rows page,
        // field, field, page, field, row 0 counts 2 and row 3 counts 1.
        for (size_t next = size_t(index.row()) + 1; next < m_rows.size() && m_rows[next].field; ++next)
            ++count;
        return QCoreApplication::translate("FormFieldsModel", "Page %1 (%n field(s))", nullptr, count).arg(row.page + 1);
    }
    case PageRole:
        return row.page;
    case IsPageRole:
        return !row.field;
    case TypeRole:
        return row.field ? typeName(*row.field) : QString();
    default:
        return {};
    }
}

Qt::ItemFlags FormFieldsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_rows.at(size_t(index.row())).field ? flags | Qt::ItemIsDragEnabled : flags;
}

// A page row or the end of the list resolves to the row above, the last field of the page before.
// With rows page, field, field, page, field, 3 gives 2, 5 gives 4, 2 gives 2 and 0 gives -1.
int FormFieldsModel::referenceRow(int proposed) const
{
    const int count = rowCount();
    if (proposed <= 0 || proposed > count)
        return -1;
    if (proposed == count || !m_rows.at(size_t(proposed)).field)
        return proposed - 1;
    return proposed;
}

bool FormFieldsModel::canMove(int source, int proposed) const
{
    if (source < 0 || source >= rowCount() || !m_rows.at(size_t(source)).field)
        return false;
    const int reference = referenceRow(proposed);
    if (reference < 0 || reference == source || reference == source + 1)
        return false;
    // The reference row supplies the page, so a drop on the boundary between two pages counts for
    // the upper one.
    return m_rows.at(size_t(reference)).page == m_rows.at(size_t(source)).page;
}

bool FormFieldsModel::move(int source, int proposed)
{
    if (!m_objects || !canMove(source, proposed))
        return false;
    const Row moved = m_rows.at(size_t(source));
    const auto page = moved.field->page();
    if (!page)
        return false;
    auto order = *page->imprints();
    // The moved field leaves the copied list first, so positions are those among the remaining
    // objects. In a list a, x, b, c where x is not a field, moving a to the end finds c at 2 in x,
    // b, c; position 3 does not exist and value() yields null.
    order.removeAll(moved.field);
    // Its place: under the proposed row's field, else under what lies above its page's last field.
    const bool before = proposed < rowCount() && m_rows.at(size_t(proposed)).field;
    const auto reference = m_rows.at(size_t(before ? proposed : referenceRow(proposed))).field;
    const qsizetype found = order.indexOf(reference);
    // Past the end of the list there is nothing above: the top of the field's layer.
    if (found < 0 || !m_objects->moveImprint(moved.field, order.value(before ? found : found + 1)))
        return false;
    refresh();
    return true;
}

QMimeData *FormFieldsModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.size() != 1 || !indexes.first().isValid())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kRowMimeType, processToken() + ' ' + QByteArray::number(indexes.first().row()));
    return data;
}

int FormFieldsModel::draggedRow(const QMimeData *data) const
{
    const QList<QByteArray> parts = data ? data->data(kRowMimeType).split(' ') : QList<QByteArray>();
    bool number = false;
    // `number` turns true only when the token matched and the second part parsed. Anything else
    // ends as -1, which canMove refuses.
    const int row = parts.size() == 2 && parts[0] == processToken() ? parts[1].toInt(&number) : -1;
    return number ? row : -1;
}

bool FormFieldsModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent) const
{
    // Between rows only, never onto one.
    return action == Qt::MoveAction && !parent.isValid() && canMove(draggedRow(data), row);
}

bool FormFieldsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    move(draggedRow(data), row);
    // The list is read again: nothing is left for the view to remove.
    return false;
}

#include "moc_FormFieldsModel.cpp"
