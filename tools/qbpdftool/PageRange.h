#pragma once

#include <QList>
#include <QString>

namespace ToolArgs {
// The page numbers (from 1) of RANGE ("1-3,5", "z" the last page), in order; all pages for an
// empty range. Throws ToolUsageError for a page outside the document.
QList<quint64> pageNumbers(const QString &range, quint64 pageCount);
}
