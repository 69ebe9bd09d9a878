#include "model/export/DocumentText.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFPage.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/ShownText.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QTextCursor>
#include <QTextDocument>

namespace DocumentText {

namespace {

// The lines of the page's choice fields that have no appearance, which only this application
// draws (the engine draws the others), read from the engine fields: wrapping a page's fields
// would draw each one.
QHash<const QBPDFAnnotation *, QStringList> choiceLines(QBPDFPage &pdfPage)
{
    QHash<const QBPDFAnnotation *, QStringList> lines;
    for (const auto &widget : pdfPage.widgets()) {
        if (const auto *choice = dynamic_cast<const QBPDFAnnotationWidgetChoice *>(widget.get()))
            lines.insert(choice, RZPDFAnnotationWidgetChoice::linesWithoutAppearance(*choice));
    }
    return lines;
}

} // namespace

QList<QBPDFTextRun> pageRuns(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    return pdfPage ? qbpdf::shownTextRuns(*pdfPage, choiceLines(*pdfPage)) : QList<QBPDFTextRun>();
}

namespace {

QByteArray richText(const QList<QBPDFTextRun> &runs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const QBPDFTextRun &run : runs) {
        QTextCharFormat format;
        if (run.font)
            format.setFont(run.font->font());
        if (run.foregroundColor)
            format.setForeground(*run.foregroundColor);
        cursor.insertText(run.text, format);
    }
    return RZRichTextCodec::write(document);
}

QList<QBPDFTextRun> allRuns(RZPDFDocument &document)
{
    QList<QBPDFTextRun> runs;
    for (const auto &page : document.pages())
        runs += pageRuns(*page);
    return runs;
}

} // namespace

QByteArray textData(const QList<QBPDFTextRun> &runs, bool rich)
{
    if (rich)
        return richText(runs);
    QString text;
    for (const QBPDFTextRun &run : runs)
        text += run.text;
    return text.toUtf8();
}

QByteArray plainTextData(RZPDFDocument &document)
{
    return textData(allRuns(document), false);
}

QByteArray richTextData(RZPDFDocument &document)
{
    return textData(allRuns(document), true);
}

} // namespace DocumentText
