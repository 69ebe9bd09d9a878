#pragma once

#include "model/summary/AnnotationSummaryRecord.h"

#include <QList>
#include <memory>

class QTextDocument;
class RZPDFDocument;
class RZPDFPage;
class UserDefaults;

// The annotations summary of a document as a text document of its own, which a print lays out
// on sheets after (or instead of) the document's pages. The printed document's page list never
// changes, so the summary can never be saved into the user's file. Main thread (text layout
// needs fonts and a QGuiApplication).
namespace AnnotationsSummaryDocument {

// What the summary needs of each object of the page's list, in list order.
QList<AnnotationSummaryRecord> recordsOfPage(RZPDFPage &page);
// The annotations pane's switches ("showTexts", "showNotes", "showComments", "showLinks",
// "showHighlights"); each is on unless stored off.
AnnotationsSummaryVisibility visibilityFromUserDefaults(const UserDefaults &defaults);
// The summary of `document`, its text escaped and loading nothing it names.
std::unique_ptr<QTextDocument> textDocument(RZPDFDocument &document, const AnnotationsSummaryVisibility &visibility);

} // namespace AnnotationsSummaryDocument
