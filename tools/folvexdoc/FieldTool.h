#pragma once

#include <QPointF>
#include <QString>
#include <memory>

struct OpenedDocument;
class RZPDFImprint;

// A new form field drawn as in the window: the page view's form tool `tool` pressed at `press`
// and let go at `release` on page N (from 1), page space; the same point is a click. The field
// the view added, or a failure saying why there is none.
std::shared_ptr<RZPDFImprint> drawFieldWithTool(const OpenedDocument &opened, qsizetype pageNumber, int tool,
                                                QPointF press, QPointF release);

// "field NAME X0 Y0 X1 Y1": the field's name and its rectangle in the file.
void describeNewField(const RZPDFImprint &field);
