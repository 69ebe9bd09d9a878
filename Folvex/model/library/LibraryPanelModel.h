#pragma once

#include "model/library/LibraryContents.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class LibraryStore;
class ObjectEditCommands;
class RZPDFImprint;
class RZPDFStrokeImprint;
class StampStore;

// What the library panel shows and does, without widgets: the four categories (built-in
// shapes, the user's items, proofreader's marks three to a row, the stamps of one family), the
// table's shape in each, each cell's picture, placing a cell on a page and the user's adding
// and removing. Main thread.
class LibraryPanelModel
{
public:
    enum Category { shapes = 0, items = 1, marks = 2, stamps = 3 };
    static constexpr int kCategoryCount = 4;
    static constexpr int kStandardBusinessFamily = 3;
    static inline const QString categoryKey = QStringLiteral("libraryCategory");
    static inline const QString tableSizeKey = QStringLiteral("LibraryTableSize");

    struct Layout
    {
        int columns;
        int rowHeight;
        int width;
    };
    // The table's columns, row height and the panel's width, fixed per category.
    static Layout layout(int category, bool largeRows);
    // A stored category as a category: anything but 0 to 3 is 0.
    static int validCategory(const QString &stored);

    LibraryPanelModel(LibraryStore &library, StampStore &stamps, const QString &dataFolder);

    LibraryStore &library() { return m_library; }
    StampStore &stampStore() { return m_stamps; }
    qsizetype rowCount(int category, int family) const;
    // The cell's picture; null past the end or for an empty proofreader cell.
    QImage picture(int category, qsizetype row, int column, int family, double pixelRatio);
    // Whether there is something at the cell: not past the end, not an empty proofreader cell.
    bool hasCell(int category, qsizetype row, int column, int family) const;
    // The proofreader row's mark name; empty elsewhere.
    QString toolTip(int category, qsizetype row) const;

    // Places the cell on the editing page of `commands` as one step; none when placed, else
    // the message why nothing was (an index past the end, an empty cell, a closed document).
    std::optional<QString> insert(ObjectEditCommands &commands, int category, qsizetype row, int column, int family,
                                  const QString &author);
    // Copies of the objects of a library item, shape or mark cell, as placing it would add
    // them (not moved or fitted); none for stamps, empty cells and indexes past the end.
    QList<std::shared_ptr<RZPDFImprint>> cellObjects(int category, qsizetype row, int column, int family) const;
    // What insert() would place in the shapes and marks categories: "shape", "item", "mark"
    // or "stamp" by category.
    static QString kindName(int category);

    // Whether the row may be removed: the user's items and the user's own stamps only.
    static bool removable(int category, int family);
    bool remove(int category, qsizetype row, int family);
    // Moves one of the user's items or own stamps from row `from` to `to`; false (nothing
    // moved) for any other row or an index past the end.
    bool move(int category, qsizetype from, qsizetype to, int family);
    // The selection as one new item, when it holds page objects; none with `error` otherwise.
    bool addSelection(const QList<std::shared_ptr<RZPDFImprint>> &selection, QString *error);
    struct FileAdding
    {
        int added = 0;
        // "name: why" of each file left out.
        QStringList refused;
    };
    // Each picture or PDF file as a new item of one picture object, the first file on top;
    // files that do not decode, PostScript and pictures over 30,000 on a side are left out.
    FileAdding addFiles(const QStringList &paths);
    // The one message that lists the refused files; empty when there are none.
    static QString refusalMessage(const QStringList &refused);

    // A larger picture of the cell for the preview window, `height` pixels high, drawn from
    // the item in memory; null where hasCell() is false or the item cannot be drawn.
    QImage preview(int category, qsizetype row, int column, int family, int height);

private:
    std::shared_ptr<RZPDFStrokeImprint> strokeCell(int category, qsizetype row, int column) const;

    LibraryStore &m_library;
    StampStore &m_stamps;
    QList<std::shared_ptr<RZPDFStrokeImprint>> m_shapes;
    LibraryContents::ProofreaderGrid m_marks;
    // Icons of the shapes and marks, drawn once.
    QList<QImage> m_shapeIcons;
    QList<QImage> m_markIcons;
};
