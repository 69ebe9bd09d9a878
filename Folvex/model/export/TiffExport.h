#pragma once

#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/PageImageSource.h"
#include "platform/TiffWriter.h"

#include <QList>
#include <memory>

class QIODevice;
class RZPDFPage;

// A multi-page TIFF of a document (LZW, each page tagged with the resolution it was drawn at)
// written into a device one page at a time, so that a window can spread the pages over turns of
// its event loop. The pages are drawn by the caller's page image source (the model draws nothing
// itself). Save progress is reported to the engine document before each page. The export counts
// as under way, for autosave, while this lives. Main thread (page objects are drawn too).
class TiffExport
{
public:
    TiffExport(RZPDFDocument &document, QIODevice &device, int pixelsPerInch,
               std::shared_ptr<const PageImageSource> pageImages);

    qsizetype pageCount() const { return m_pages.size(); }
    bool atEnd() const { return m_next >= m_pages.size(); }
    // Draws and appends the next page; false when it could not be drawn (failedPage says which)
    // or the device refused it.
    bool addNextPage();
    // Ends the file; false for a document without pages or a device that refused the data.
    bool finish();
    // The page, 1-based, that could not be drawn; 0 for none.
    qsizetype failedPage() const { return m_failedPage; }

private:
    RZPDFDocument &m_document;
    const ActivityBracket m_exporting;
    const QList<std::shared_ptr<RZPDFPage>> m_pages;
    const int m_pixelsPerInch;
    const std::shared_ptr<const PageImageSource> m_pageImages;
    TiffWriter m_writer;
    qsizetype m_next = 0;
    qsizetype m_failedPage = 0;
};
