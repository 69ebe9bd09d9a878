/*
 * Lists the annotation objects of one page or of the whole document, one tab-separated line each.
 * listAnnotations walks a page's objects, picks those backed by an engine annotation, and takes
 * some columns from the imprint and others from that engine object.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

namespace {

// Names the two blend modes told apart here; any other operation is shown as normal.
QString blendName(int operation)
{
    switch (operation) {
    case ImprintCapabilities::kDarken:
        return QStringLiteral("darken");
    case ImprintCapabilities::kMultiply:
        return QStringLiteral("multiply");
    default:
        return QStringLiteral("normal");
    }
}

// Tells an annotation without a pop-up from one whose pop-up is closed.
QString popupState(const QBPDFAnnotation &annotation)
{
    const auto popup = annotation.popup();
    if (!popup)
        return QStringLiteral("none");
    return popup->isOpen() ? QStringLiteral("open") : QStringLiteral("closed");
}

void listAnnotations(qsizetype pageNumber, RZPDFPage &page)
{
    qsizetype index = 0;
    page.processEmbeddedImages();
    for (const auto &imprint : *page.imprints()) {
        // Counted before the test below, so the number is the place among all objects of the page.
        // An annotation that follows two pictures is printed as 3, not 1.
        ++index;
        // Text boxes stored as annotations are text objects: the engine object tells.
        const auto engine = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint->pdfImprint());
        if (!engine)
            continue;
        const auto &annotation = imprint;
        QString text = annotation->displayStringRep();
        // A line break in the text is written as a backslash and an n, which keeps one annotation
        // on one output line.
        text.replace(u'\n', QStringLiteral("\\n"));
        const QStringList columns{QString::number(pageNumber),
                                  QString::number(index),
                                  annotation->className(),
                                  engine->annotationTypeName(),
                                  yesNo(annotation->storedForm().locked()),
                                  blendName(annotation->capabilities().compositionOperation),
                                  yesNo(annotation->capabilities().canBeCachedForScreen),
                                  popupState(*engine),
                                  text};
        writeLine(columns.join(u'\t'));
    }
}

// One line per annotation object, tab-separated: page and index (as imprints counts them),
// class, subtype, lock, blend mode, whether the screen keeps a bitmap, pop-up state and the
// text lists show.
int runAnnots(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // The page number is 0 when --page is not given.
    for (const auto &[number, page] : chosenPages(*opened.document, pageNumber))
        listAnnotations(number, *page);
    return 0;
}

const DocCommand annotsCommand("annots", "annots FILE [--page N]",
                               "the annotation objects with their class, lock, blend, caching, pop-up and text",
                               runAnnots);

} // namespace
