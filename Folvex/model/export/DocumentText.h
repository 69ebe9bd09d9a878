#pragma once

#include <QBPDFKit/page/QBPDFTextRun.h>

#include <QByteArray>
#include <QList>

class RZPDFDocument;
class RZPDFPage;

// The text of all pages of a document, page after page with nothing between them, as the
// engine extracts it: each page's own text with what its form fields show (their values in
// reading order among the page's lines). Main thread.
namespace DocumentText {

// One page's text in runs of one font, so that a window can take the pages one turn of its
// event loop at a time.
QList<QBPDFTextRun> pageRuns(RZPDFPage &page);
// The runs' text as UTF-8, or with `rich` as RTF without document attributes, each run in its
// font, size and colour (rich needs a QGuiApplication: fonts).
QByteArray textData(const QList<QBPDFTextRun> &runs, bool rich);
// UTF-8 text.
QByteArray plainTextData(RZPDFDocument &document);
// The same text as RTF, without document attributes. Needs a QGuiApplication (fonts).
QByteArray richTextData(RZPDFDocument &document);

} // namespace DocumentText
