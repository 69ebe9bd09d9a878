// Feeds arbitrary bytes to the whole open path (header, cross-reference chain, catalog, page
// tree, repair and the renderer's redraw), then reads every page's boxes and writes the
// document back as a flat rewrite. Failing to open is expected; crashes and sanitizer
// reports are not.
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "FuzzGuiApplication.h"


extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const auto document = QBPDFDocument::initWithData(data);
    if (!document)
        return 0;
    for (const auto &page : document->pages())
        page->visibleArea();
    document->changedDocData();
    return 0;
}
