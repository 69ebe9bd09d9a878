#pragma once

#include "model/commands/ClipboardPayload.h"

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ObjectEditCommands;
class PageViewContext;
class QMimeData;
class QTextDocument;
class RZImageRep;
class RZPDFDocument;

// Turns what is pasted or dropped on the page view into page objects or pages: files (pictures
// and PDFs, in the order a file manager shows their names), PDF data, pictures and text. A PDF
// of one page whose size is not a standard paper size becomes a picture on the page shown,
// any other PDF becomes pages after it; the first file goes onto the page shown and the others,
// like everything put into a document without pages, become new pages. Cells of the library
// panel are placed by the cell placer its owner sets. Works over the view's context, the
// window's or a headless one. Widget-free. Main thread.
class InsertionRouter
{
public:
    static inline const QString libraryType = QStringLiteral("RZPDFLibrary");
    static inline const QString stampType = QStringLiteral("RZPDFStamp");
    static inline const QString bezierType = QStringLiteral("RZPDFBezier");
    static inline const QString textImprintType = ClipboardPayload::textImprintType;
    static inline const QString imprintsType = ClipboardPayload::imprintsType;
    static inline const QString epsType = QStringLiteral("application/postscript");

    InsertionRouter(PageViewContext &context, ObjectEditCommands &commands, bool facing = false);

    // Places the library panel cell that data of the panel's types carries on the editing page,
    // as one step: none when placed, else why not (empty: nothing to tell the user).
    using CellPlacer = std::function<std::optional<QString>(const QMimeData &, ObjectEditCommands &)>;
    // Without a placer, the panel's types are refused.
    void setCellPlacer(CellPlacer placer) { m_cellPlacer = std::move(placer); }

    // Paste: copies of the copy buffer's objects when the data marks them, else insert(); the
    // document must allow changes.
    bool paste(const QMimeData &data);
    // Paste as one undo step named "FolvexMenuPaste".
    bool pasteStep(const QMimeData &data);
    // A drop on page `pageIndex` at `pagePoint` (page space): the page becomes the one shown,
    // the data is pasted as one step and the objects it leaves selected are centred on the
    // point, kept on the page. Needs the document to allow changing its pages.
    bool drop(const QMimeData &data, qsizetype pageIndex, QPointF pagePoint);
    // Copies of all of `source`'s pages inserted after the page shown (pages pasted from a grid).
    bool pastePages(RZPDFDocument &source);
    // Pages of `source` copied in before page `pageIndex`, as when a grid's pages are dropped.
    bool dropPages(RZPDFDocument &source, const QList<qint64> &indexes, qsizetype pageIndex);
    // The first kind of content the data holds, inserted; false when nothing was (the reason
    // in refusal()).
    bool insert(const QMimeData &data);
    bool addFiles(const QStringList &paths);
    // PDF bytes; `fileName` names where they came from, if anywhere.
    bool addPDF(const QByteArray &data, const QString &fileName, bool append);
    bool addImage(const std::shared_ptr<const RZImageRep> &rep, bool append, const QString &fileName = {});
    bool addText(std::unique_ptr<QTextDocument> text);
    bool addPlainText(const QString &text);
    // A text box of the size "RZPDFText" data gives, at the page's origin, snapped to the grid.
    bool addTextBox(const QByteArray &data);

    // Why the last insertion inserted nothing; empty when it did, or when there was nothing to say.
    const QString &refusal() const { return m_refusal; }

    // The paper sizes at which a one-page PDF is a page rather than a picture.
    static bool isStandardPageSize(QSizeF size);
    // Sorts whole paths as a file manager orders names.
    static void sortLikeTheFinder(QStringList &paths);
    static QString securePDFMessage();

private:
    bool insertPages(const QList<std::shared_ptr<class RZPDFPage>> &pages);
    bool refuse(const QString &message);
    // A document without pages gets a blank one first; false when there is still none.
    bool ensurePage();
    bool placeCell(const QMimeData &data);

    PageViewContext &m_context;
    ObjectEditCommands &m_commands;
    bool m_facing;
    CellPlacer m_cellPlacer;
    QString m_refusal;
};
