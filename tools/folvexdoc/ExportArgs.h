#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class RZPDFDocument;

// Options the printing, copying and export commands share.
namespace ExportArgs {

// The 0-based indexes of the document's pages that "N" or "N-M" (from 1, as --pages takes them)
// names; none for an empty range. Throws DocUsageError for a malformed range and DocFailure for
// pages the document does not have.
std::optional<QList<qint64>> pageIndexes(const QString &range, const RZPDFDocument &document);
// pageIndexes, with every page for an empty range.
QList<qsizetype> pageIndexesOrAll(const QString &range, const RZPDFDocument &document);
// Removes "-o OUT" and answers OUT; throws DocUsageError when absent.
QString takeOutput(QStringList &arguments, const char *usage);
// Removes "NAME VALUE" and answers VALUE as a whole number among `allowed`; `fallback` when
// absent. Throws DocUsageError otherwise.
int takeChoice(QStringList &arguments, const QString &name, const QList<int> &allowed, int fallback);
// Removes "NAME X0 Y0 X1 Y1" (page space, points) and answers the rectangle; none when absent.
// Throws DocUsageError for anything but four numbers with X0 < X1 and Y0 < Y1.
std::optional<QRectF> takeRect(QStringList &arguments, const QString &name);

} // namespace ExportArgs
