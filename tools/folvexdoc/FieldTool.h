#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

struct OpenedDocument;
class RZPDFImprint;

// A new form field drawn as in the window: the page view's form tool `tool` pressed at `press`
// and let go at `release` on page N (from 1), page space; the same point is a click. What the
// view added, the field first (then a check box's or radio button's label), or a failure saying
// why there is no field.
QList<std::shared_ptr<RZPDFImprint>> drawFieldWithTool(const OpenedDocument &opened, qsizetype pageNumber, int tool,
                                                       QPointF press, QPointF release);

// "field NAME X0 Y0 X1 Y1" for the field, then "label TEXT X0 Y0 X1 Y1" for a label made with
// it: names, texts and rectangles in the file.
void describeNewField(const QList<std::shared_ptr<RZPDFImprint>> &made);
