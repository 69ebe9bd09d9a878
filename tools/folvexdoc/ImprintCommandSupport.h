#pragma once

#include "DocCommand.h"

#include <QPointF>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

namespace ImprintArgs {
// Removes "--name A B" and returns the two numbers; none when absent.
std::optional<QPointF> takePair(QStringList &arguments, const QString &name);
// Removes "--name V" and returns the number; none when absent.
std::optional<double> takeNumber(QStringList &arguments, const QString &name);
// Page N (from 1) of the document, which must have it, with proxies for its content images.
std::shared_ptr<RZPDFPage> page(const RZPDFDocument &document, qsizetype number);
// The same page as it is read, its content images not yet among its objects.
std::shared_ptr<RZPDFPage> unpreparedPage(const RZPDFDocument &document, qsizetype number);
// Page object I (from 1, drawing order) of the page, which must have it.
std::shared_ptr<RZPDFImprint> imprint(RZPDFPage &page, qsizetype index);
// The line `imprints` prints for an object, tab-separated: page and index (from 1), class,
// drawn bounds in imprint space, turn, lock and colour.
QString imprintLine(qsizetype pageNumber, qsizetype index, const RZPDFImprint &imprint);
// "added PAGE INDEX X0 Y0 X1 Y1" for an object at `index` (from 0).
void reportAdded(qsizetype pageNumber, qsizetype index, const RZPDFImprint &imprint);
}
