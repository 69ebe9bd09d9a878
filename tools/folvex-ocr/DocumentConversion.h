#pragma once

#include <QString>
#include <functional>
#include <optional>

// A PDF document's text turned into an office file by a named converter ("Converters.Text.DOCX",
// "Converters.Text.XLSX"): each page's own text, or, where a page has none, the text recognised
// in its image. One thread.
namespace DocumentConversion {

// Told the number of pages done; answers whether the user cancelled.
using PagesDone = std::function<bool(int pages)>;

// Converts the PDF at `pdfPath` into a file beside it and answers that file's path; none for an
// unknown converter, a document that cannot be read (or is encrypted), a cancel, or a file that
// cannot be written. `languages` is the Tesseract language string for pages without text.
std::optional<QString> convert(const QString &pdfPath, const QString &converter, const QString &languages,
                               const PagesDone &pagesDone);

} // namespace DocumentConversion
