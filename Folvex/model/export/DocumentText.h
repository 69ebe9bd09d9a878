#pragma once

#include <QByteArray>

class RZPDFDocument;

// The text of all pages of a document, page after page with nothing between them, as the
// engine extracts it. Main thread.
namespace DocumentText {

// UTF-8 text.
QByteArray plainTextData(RZPDFDocument &document);
// The same text as RTF, without document attributes. Needs a QGuiApplication (fonts).
QByteArray richTextData(RZPDFDocument &document);

} // namespace DocumentText
