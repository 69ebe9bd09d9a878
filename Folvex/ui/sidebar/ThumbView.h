#pragma once

#include "model/commands/PageGridLayout.h"
#include "model/commands/PageListCommands.h"
#include "model/commands/ThumbSelectionMachine.h"
#include "model/pages/RZPageSelection.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;
class QTemporaryDir;
class RZPDFBackgroundPageRenderer;
class RZPDFDocDisplay;
class RZPDFDocument;
class RZPDFPage;
struct PageChange;

// The thumbnails tab's page grid: every page of the document as a small picture, laid out by
// PageGridLayout, selected with the mouse and the keys (ThumbSelectionMachine), and the place
// where pages are deleted, cut, copied, pasted, rotated, inserted from files and dragged (within
// the grid to move them, to another window's grid to copy them, out as a PDF file). It draws
// only thumbnails already in the page-image cache: the missing ones are asked of the background
// renderer, one job per page, cancelled when they scroll out of sight; an edited page's
// thumbnail is made again half a second after its last edit. Follows the page view's page and
// takes the page view to a clicked page. Main thread.
class ThumbView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Thumbnails are rendered this many points wide.
    static constexpr double thumbnailWidth = 150;
    static constexpr double minimumZoom = 0.4;
    static constexpr double maximumZoom = 2.0;
    // "defaultThumbsZoom": the zoom new grids start at.
    static inline const QString defaultZoomKey = QStringLiteral("defaultThumbsZoom");
    static constexpr double defaultZoom = 1.15;

    explicit ThumbView(QWidget *parent = nullptr);
    ~ThumbView() override;

    // The document shown, the page view it follows and the renderer of its thumbnails (none:
    // empty frames).
    void setDocument(const std::shared_ptr<RZPDFDocument> &document, RZPDFDocDisplay *pageView,
                     RZPDFBackgroundPageRenderer *renderer);
    std::shared_ptr<RZPDFDocument> document() const { return m_document.lock(); }
    const PageGridLayout &layout() const { return m_layout; }

    const RZPageSelection &pageSelection() const { return m_selection; }
    void setPageSelection(const RZPageSelection &selection);
    QList<qint64> selectedIndexes() const;
    void selectAll();

    double currentZoom() const { return m_zoom; }
    // Within 0.4 to 2; the grid keeps the selection in sight.
    void setCurrentZoom(double zoom);

    // --- Page commands (refusals are shown to the user) ---
    void deleteSelected();
    void cut();
    void copy();
    void paste();
    void rotateSelected(qint64 degrees);
    // A new, unsaved document of copies of the selected pages, for a window of its own.
    void newFromSelection();
    // Asks for files and inserts their pages at the selection.
    void insertFromFiles();
    // Inserts the pages of files at the selection; images go onto pages the size of the last
    // selected page.
    void insertFromFiles(const QStringList &paths);
    // The page view's stationery sheet, landscape when the first selected page is wider than
    // high; the new page goes in after the page shown.
    void insertBlankPage();
    // Inserts the pages of files after page `gap`, asking for passwords; refused files in one
    // alert. Answers the number of pages inserted.
    qint64 insertFiles(const QStringList &paths, qint64 gap);
    bool hasPageSelected() const;
    bool canPaste() const;
    QMenu *contextMenu() const { return m_contextMenu; }

    // The grid a page drag came from, by its token; none when it is gone or never was.
    static ThumbView *viewForToken(const QByteArray &token);
    // The document of the pages a grid copied last, when the clipboard data marks them; none
    // otherwise.
    static std::shared_ptr<RZPDFDocument> copiedPagesIn(const QMimeData &data);
    QByteArray token() const { return m_token; }
    // What a drag of the selected pages carries: the pages for grids of this program, and a PDF
    // file of them for others when it could be written whole (else why not, in `failure`).
    // None without a selection.
    std::unique_ptr<QMimeData> dragData(QString *failure);
    // A drop of pages, of page files or of PDF or image data at the gap after `gap`; false when
    // nothing was taken.
    bool dropMimeData(const QMimeData &data, qint64 gap, Qt::DropAction action);

Q_SIGNALS:
    // The zoom changed (the slider follows).
    void zoomChanged(double zoom);
    // New from selection made this document: the program shows it in a new window.
    void newDocumentWanted(const std::shared_ptr<RZPDFDocument> &document);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Content coordinates (the grid's) of a viewport point.
    QPointF toGrid(const QPointF &viewportPoint) const;
    QRectF visibleGrid() const;
    void relayout();
    void scrollToPage(qint64 page);
    void drawCell(QPainter &painter, const PageGridLayout::Cell &cell, QList<std::shared_ptr<RZPDFPage>> &missing);
    void requestThumbnails(const QList<std::shared_ptr<RZPDFPage>> &pages, std::optional<double> delay);
    void thumbnailDone(const std::shared_ptr<RZPDFPage> &page);
    void cancelOutOfSight();
    void pageChanged(const PageChange &change);
    void followPageView(qint64 page);
    void selectionChanged();
    // The hooks that let a page-list undo step read and restore this grid's selection.
    PageListCommands::View viewHook();
    // A document of copies of the selected pages; none (the refusal shown under the command's
    // title) when nothing is selected or copying is not allowed.
    std::shared_ptr<RZPDFDocument> copyOfSelection(const QString &command);
    // Shows a refusal; false when there was one.
    bool report(const PageListCommands::Outcome &outcome);
    void startDrag();
    qint64 dropGap(const QPointF &viewportPoint) const;
    Qt::DropAction dropActionFor(const QMimeData &data) const;
    void makeContextMenu();

    RZPDFBackgroundPageRenderer *m_renderer = nullptr;
    std::weak_ptr<RZPDFDocument> m_document;
    QPointer<RZPDFDocDisplay> m_pageView;
    PageGridLayout m_layout;
    RZPageSelection m_selection;
    ThumbSelectionMachine m_machine{m_selection};
    std::shared_ptr<PageArrayChange::View> m_viewHook;
    double m_zoom = defaultZoom;
    // Pages asked of the renderer and not delivered yet, and pages whose render gave nothing
    // (shown empty, not asked again).
    QSet<const RZPDFPage *> m_requested;
    QSet<const RZPDFPage *> m_failed;
    QList<std::weak_ptr<RZPDFPage>> m_requestedPages;
    QElapsedTimer m_lastClick;
    QPoint m_pressPoint;
    bool m_mayDrag = false;
    bool m_dragging = false;
    QByteArray m_token;
    // The folder of the file the last drag offered; kept until the next drag.
    std::shared_ptr<QTemporaryDir> m_dragFolder;
    QMenu *m_contextMenu = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
