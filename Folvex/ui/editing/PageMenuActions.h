#pragma once

#include <QList>
#include <QObject>
#include <functional>

class DocumentOpener;
class HeaderFooterSheet;
class MouseDispatch;
class ObjectEditCommands;
class QAction;
class QMenu;
class RZPDFDocDisplay;

// The page view's Page menu: turning the pages meant (selected thumbnails, else the page in view), cropping the page drawn on or every page to the
// rectangle drawn with the rectangle tool, turning the selected object into a watermark, removing watermarks, headers and footers, and
// turning and straightening scanned pages, inserting a blank page or pictures, each through the page commands the command-line
// driver runs too. Owned by the view. Main thread.
class PageMenuActions : public QObject
{
    Q_OBJECT
public:
    PageMenuActions(RZPDFDocDisplay &display, MouseDispatch &dispatch, ObjectEditCommands &objects);

    // The menu's items, or disabled titles without a document; New Document from Selection
    // opens its document through `opener`.
    static void addToMenu(QMenu *menu, PageMenuActions *actions, DocumentOpener *opener = nullptr);
    // A new untitled document from the page shown first, cropped to the rectangle drawn with
    // the rectangle tool when that tool is active.
    void newFromSelection(DocumentOpener &opener);
    // Edit ▸ Insert Header & Footer… (Ctrl+Alt+H): the view's header-and-footer sheet, made on
    // first use and kept, whose Insert stamps the line on its range of pages.
    QAction *headerFooterAction() const { return m_headerFooter; }
    void insertHeaderFooter();

private:
    QAction *add(const QString &title, std::function<void()> command);
    void validate();
    // The pages a page command acts on: the thumbnails selected, else the page in view.
    QList<qsizetype> pagesMeant() const;
    void rotate(qint64 degrees);
    void crop(bool allPages);
    void removeArtifacts(const QString &subtype, bool allPages);
    void deskew();
    // Numbers the lines of the selected text, else of the rectangle drawn on the pages meant;
    // with neither, says how to choose the lines.
    void addLineNumbers();
    // A blank page like the page shown, after it; pictures and PDFs chosen in a file dialog.
    void insertBlankPage();
    void insertImage();
    void convertToWatermark();
    void report(const std::optional<QString> &error);

    RZPDFDocDisplay &m_display;
    MouseDispatch &m_dispatch;
    ObjectEditCommands &m_objects;
    QAction *m_watermark = nullptr;
    QAction *m_headerFooter = nullptr;
    HeaderFooterSheet *m_headerFooterSheet = nullptr;
    QList<QAction *> m_items;
    QList<QAction *> m_turns;
    QList<QAction *> m_crops;
    QList<QAction *> m_contentActions;
    QList<QAction *> m_insertions;
};
