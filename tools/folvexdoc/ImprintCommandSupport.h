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
// Page N (from 1) of the document, which must have it.
std::shared_ptr<RZPDFPage> page(const RZPDFDocument &document, qsizetype number);
// Page object I (from 1, drawing order) of the page, which must have it.
std::shared_ptr<RZPDFImprint> imprint(RZPDFPage &page, qsizetype index);
}
