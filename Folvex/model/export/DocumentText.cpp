/*
 * Gathers text runs from the engine page by page and encodes them as UTF-8 or RTF. plainTextData
 * and richTextData collect the whole document's runs first, then use the same textData as callers
 * that gather pages themselves through pageRuns.
 */
#include "model/export/DocumentText.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/FieldAppearance.h"
#include "model/page/RZPDFPage.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QBPDFKit/annotations/ShownText.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QTextCursor>
#include <QTextDocument>

namespace DocumentText {

QList<QBPDFTextRun> pageRuns(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    return pdfPage ? qbpdf::shownTextRuns(*pdfPage, FieldAppearance::choiceLinesOfPage(*pdfPage)) : QList<QBPDFTextRun>();
}

namespace {

// The format starts fresh for each run, so a run without a font or colour gets the text document's
// defaults, not those of the run before.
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
    // The runs are joined before encoding, so a surrogate pair split between two runs still
    // becomes one character.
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
