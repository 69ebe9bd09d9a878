#pragma once

#include <QByteArray>
#include <QString>

class RZPDFDocument;
class RZPDFPage;

// The text of all pages of a document, page after page with nothing between them, as the
// engine extracts it. Main thread.
namespace DocumentText {

// One page's text, so that a window can take the pages one turn of its event loop at a time.
QString pageText(RZPDFPage &page);
// Text as UTF-8, or with `rich` as RTF without document attributes (rich needs a
// QGuiApplication: fonts).
QByteArray textData(const QString &text, bool rich);
// UTF-8 text.
QByteArray plainTextData(RZPDFDocument &document);
// The same text as RTF, without document attributes. Needs a QGuiApplication (fonts).
QByteArray richTextData(RZPDFDocument &document);

} // namespace DocumentText
