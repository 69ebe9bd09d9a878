#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Minimal office files of a document's text, one list of lines per page, written through
// libzip: WordprocessingML (a paragraph per line, a page break between pages) and
// SpreadsheetML (one sheet, a row per line, pages one after the other). The only class that
// knows libzip. One thread.
namespace OfficeDocument {

using Pages = QList<QStringList>;

// False when the file could not be written whole (nothing is left at `path` then).
bool writeDocx(const Pages &pages, const QString &path);
bool writeXlsx(const Pages &pages, const QString &path);

} // namespace OfficeDocument
