#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <optional>

// Page sizes of PDF data, in points, as two readers see them: the engine and poppler's pdfinfo
// (nothing when pdfinfo is not installed or fails).
QList<QSizeF> enginePageSizes(const QByteArray &pdfData);
std::optional<QList<QSizeF>> pdfinfoPageSizes(const QByteArray &pdfData);
// Whether qpdf --check finds neither errors nor warnings (nothing when qpdf is not installed).
std::optional<bool> qpdfCheckPasses(const QByteArray &pdfData);
// The first page as pdftoppm renders it at 72 dpi (nothing when it is not installed).
std::optional<QImage> pdftoppmFirstPage(const QByteArray &pdfData);
// The text pdftotext finds in the data (nothing when it is not installed).
std::optional<QString> pdftotextText(const QByteArray &pdfData);
