#pragma once

#include <QList>
#include <memory>

class QBPDFAnnotationWidget;
class QBPDFDocument;

// The widgets of one terminal form field.
using FieldWidgets = QList<std::shared_ptr<QBPDFAnnotationWidget>>;

// The document's terminal fields in the order of their first widgets, as `fields` lists them:
// widgets with one full name are one field; a field without a name is told apart by its field
// dictionary, so that it can still be named by its position.
QList<FieldWidgets> terminalFields(QBPDFDocument &document);
