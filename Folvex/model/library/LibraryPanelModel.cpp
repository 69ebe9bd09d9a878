/*
 * Answers the panel's table by category, row and column and carries out its edits. Shapes and
 * marks come from lists filled at construction, while items and stamps are passed on to two stores
 * held by reference, which must outlive this object. insert(), cellObjects() and preview() go
 * through hasCell() before they touch a cell, and strokeCell() finds the object behind a shape or
 * mark. Rows and columns count from 0, and the family matters for stamps only.
 */
#include "model/library/LibraryPanelModel.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/commands/ObjectPlacement.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/library/LibraryItemFile.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

namespace {

constexpr int kBaseWidth = 150;
constexpr int kScrollerAndBorder = 18;
constexpr int kShapeIconSize = 48;
constexpr int kMarkIconSize = 40;

QString tr(const char *text)
{
    return QCoreApplication::translate("LibraryPanelModel", text);
}

} // namespace

LibraryPanelModel::Layout LibraryPanelModel::layout(int category, bool largeRows)
{
    const int base = kBaseWidth - kScrollerAndBorder;
    // The base is 150 - 18 = 132, so small rows give panels 150 wide for shapes and items, 282 for
    // stamps and 414 for marks. Large rows widen the column to 198, giving 216 and 414; marks keep
    // 132 and stay at 414.
    const int column = largeRows && category != marks ? base * 3 / 2 : base;
    const int rowHeight = largeRows ? 48 : 24;
    if (category == marks)
        return {3, rowHeight, 3 * column + kScrollerAndBorder};
    if (category == stamps)
        return {1, rowHeight, 2 * column + kScrollerAndBorder};
    return {1, rowHeight, column + kScrollerAndBorder};
}

// " 2 " gives 2, while "7", "-1" and text that is no number give shapes.
int LibraryPanelModel::validCategory(const QString &stored)
{
    bool ok = false;
    const int category = stored.trimmed().toInt(&ok);
    return ok && category >= 0 && category < kCategoryCount ? category : shapes;
}

LibraryPanelModel::LibraryPanelModel(LibraryStore &library, StampStore &stamps, const QString &dataFolder)
    : m_library(library), m_stamps(stamps), m_shapes(LibraryContents::builtinShapes()),
      m_marks(LibraryContents::proofreaderGrid(dataFolder))
{
}

// An unknown category has no rows, which makes hasCell() false for it and so stops the methods
// that ask there first.
qsizetype LibraryPanelModel::rowCount(int category, int family) const
{
    switch (category) {
    case shapes:
        return m_shapes.size();
    case items:
        return m_library.count();
    case marks:
        return m_marks.rowCount();
    case stamps:
        return m_stamps.countForStampFamily(family);
    }
    return 0;
}

// Gives the panel's own object, not a copy, so callers that hand it on must copy it first. Null
// means an index out of range, a category without strokes or an empty cell of the grid. The column
// is ignored for shapes.
std::shared_ptr<RZPDFStrokeImprint> LibraryPanelModel::strokeCell(int category, qsizetype row, int column) const
{
    if (row < 0)
        return nullptr;
    if (category == shapes)
        return row < m_shapes.size() ? m_shapes.at(row) : nullptr;
    if (category != marks || column < 0 || column > 2 || row >= m_marks.rowCount())
        return nullptr;
    // The grid is stored flat, three cells to a row: row 2, column 1 is cell 7.
    return m_marks.cells.at(row * 3 + column);
}

// Not const, because it fills the icon lists. Items and stamps leave early, so the code after the
// two store calls deals with shapes and marks only.
QImage LibraryPanelModel::picture(int category, qsizetype row, int column, int family, double pixelRatio)
{
    if (row < 0 || row >= rowCount(category, family))
        return {};
    if (category == items)
        return m_library.thumbnailAtIndex(row, pixelRatio);
    if (category == stamps)
        return m_stamps.thumbnailAtIndex(row, family, pixelRatio);
    const auto cell = strokeCell(category, row, column);
    if (!cell)
        return {};
    // Shapes and marks never change: their icons are drawn on first sight and kept.
    QList<QImage> &icons = category == shapes ? m_shapeIcons : m_markIcons;
    const qsizetype index = category == shapes ? row : row * 3 + column;
    // The list gets its full length on first use; a null image in it stands for an icon not yet
    // drawn.
    if (icons.size() <= index)
        icons.resize(category == shapes ? m_shapes.size() : m_marks.cells.size());
    // The ratio is rounded up, so a screen at 1.25 gets an icon drawn at 2.
    if (icons.at(index).isNull())
        icons[index] = LibraryContents::icon(*cell, category == shapes ? kShapeIconSize : kMarkIconSize, 0,
                                             std::ceil(pixelRatio));
    return icons.at(index);
}

bool LibraryPanelModel::hasCell(int category, qsizetype row, int column, int family) const
{
    if (row < 0 || row >= rowCount(category, family))
        return false;
    // For items and stamps an existing row is enough; a mark's row can exist and still have an
    // empty cell.
    return category == items || category == stamps || strokeCell(category, row, column);
}

QString LibraryPanelModel::toolTip(int category, qsizetype row) const
{
    return category == marks && row >= 0 && row < m_marks.rowToolTips.size() ? m_marks.rowToolTips.at(row) : QString();
}

QString LibraryPanelModel::kindName(int category)
{
    static const char *const names[] = {"shape", "item", "mark", "stamp"};
    return category >= 0 && category < kCategoryCount ? QString::fromLatin1(names[category]) : QStringLiteral("none");
}

std::optional<QString> LibraryPanelModel::insert(ObjectEditCommands &commands, int category, qsizetype row, int column,
                                                 int family, const QString &author)
{
    // hasCell() fails for two reasons, told apart here: a row that exists means the cell is empty,
    // or its column is out of range, and anything else is a wrong index.
    if (!hasCell(category, row, column, family))
        return rowCount(category, family) > row && row >= 0 ? tr("This cell is empty.")
                                                            : tr("There is no such item in the library.");
    switch (category) {
    case items:
        return commands.placeLibraryItem(m_library.itemPathAtIndex(row));
    case stamps:
        return commands.placeStamp(m_stamps.itemPathAtIndex(row, family), author);
    default:
        break;
    }
    // The page gets its own copy: the panel's object stays as it is.
    return commands.placeImprints({strokeCell(category, row, column)->copy()});
}

// Stamps are refused up front. A library item is read anew from its file on each call, and a file
// that cannot be read gives an empty list, with the error text dropped.
QList<std::shared_ptr<RZPDFImprint>> LibraryPanelModel::cellObjects(int category, qsizetype row, int column,
                                                                 int family) const
{
    if (!hasCell(category, row, column, family) || category == stamps)
        return {};
    if (category == items) {
        QString error;
        return ObjectPlacement::itemsOfOnePagePDF(m_library.itemPathAtIndex(row), &error).value_or(ObjectPlacement::Items());
    }
    return {strokeCell(category, row, column)->copy()};
}

bool LibraryPanelModel::removable(int category, int family)
{
    return category == items || (category == stamps && family == StampStore::kUserFamily);
}

// Checks only the right to remove; the index goes to the store as it is, and LibraryStore answers
// false for one out of range.
bool LibraryPanelModel::remove(int category, qsizetype row, int family)
{
    if (!removable(category, family))
        return false;
    return category == items ? m_library.removeImprintsAtIndex(row) : m_stamps.removeStampAtIndex(row);
}

bool LibraryPanelModel::move(int category, qsizetype from, qsizetype to, int family)
{
    const qsizetype rows = rowCount(category, family);
    // Equal rows are refused too, which spares the store a needless rewrite of its list.
    if (!removable(category, family) || from == to || from < 0 || to < 0 || from >= rows || to >= rows)
        return false;
    // After the removable() test, whatever is not an item can only be one of the user's own
    // stamps.
    if (category == items)
        m_library.moveImprints(from, to);
    else
        m_stamps.moveStamp(from, to);
    return true;
}

bool LibraryPanelModel::addSelection(const QList<std::shared_ptr<RZPDFImprint>> &selection, QString *error)
{
    // A null last object counts as no selection.
    if (selection.isEmpty() || !selection.last()) {
        *error = tr("There are no page objects selected.");
        return false;
    }
    return m_library.addImprints(selection, error).has_value();
}

LibraryPanelModel::FileAdding LibraryPanelModel::addFiles(const QStringList &paths)
{
    // Each new item goes on top: the last file is added first.
    const qsizetype count = paths.size();
    // Of three files, number 0 is paths[2] and number 2 is paths[0]. The store puts each new item
    // in front, so the first file is entered last and ends on top.
    const auto pathOf = [&paths, count](qsizetype number) { return paths[count - 1 - number]; };
    QStringList errors;
    const auto names = m_library.addImprintGroups(
        count,
        [&pathOf](qsizetype number, QString *error) -> std::optional<LibraryStore::Items> {
            // A file that cannot be read gives none and its reason in `error`; the store notes
            // that under the same number and goes on with the next file.
            const auto rep = RZImageRep::fromFile(pathOf(number), error);
            if (!rep)
                return std::nullopt;
            return LibraryStore::Items{RZPDFImprint::imprintWithImageRep(rep, nullptr)};
        },
        &errors);
    FileAdding result;
    // names and errors hold one entry per number, in reversed file order. Prepending turns the
    // refusals back into the order of the paths.
    for (qsizetype number = 0; number < count; ++number) {
        if (names[number])
            ++result.added;
        else
            result.refused.prepend(QFileInfo(pathOf(number)).fileName() + QStringLiteral(": ") + errors[number]);
    }
    return result;
}

QString LibraryPanelModel::refusalMessage(const QStringList &refused)
{
    if (refused.isEmpty())
        return {};
    return tr("These files could not be added to the library:") + u'\n' + refused.join(u'\n');
}

QImage LibraryPanelModel::preview(int category, qsizetype row, int column, int family, int height)
{
    if (!hasCell(category, row, column, family) || height <= 0)
        return {};
    if (category == items)
        return LibraryItemFile::thumbnail(m_library.itemPathAtIndex(row), height);
    if (category == stamps)
        return LibraryItemFile::thumbnail(m_stamps.itemPathAtIndex(row, family), height);
    // The icon as the table shows it, drawn at the finer scale.
    const int size = category == shapes ? kShapeIconSize : kMarkIconSize;
    // The size stays that of the table and the scale makes up the height: a shape at height 480 is
    // drawn at 480 / 48 = 10.
    QImage icon = LibraryContents::icon(*strokeCell(category, row, column), size, 0, double(height) / size);
    // With ratio 1 the picture's logical size equals its pixels, so it counts as `height` high and
    // not as a small icon for a fine screen.
    icon.setDevicePixelRatio(1);
    return icon;
}
