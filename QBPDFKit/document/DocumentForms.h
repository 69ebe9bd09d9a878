#pragma once

#include "support/Installed.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <optional>

class QBPDFAnnotation;

namespace qbpdf {

// The document's interactive form state: the /AcroForm /Fields array as read and the kept
// calculation order. Main thread (the thread that opens and edits the document).
class DocumentForms
{
public:
    bool fieldsChecked() const { return m_fieldsChecked; }
    std::shared_ptr<QBPDFObjectArray> fields() const { return m_fields; }
    void setFields(const std::shared_ptr<QBPDFObjectArray> &fields)
    {
        m_fields = fields;
        m_fieldsChecked = true;
    }
    const std::optional<QList<std::shared_ptr<QBPDFAnnotation>>> &calculationOrder() const { return m_order; }
    void setCalculationOrder(const std::optional<QList<std::shared_ptr<QBPDFAnnotation>>> &order) { m_order = order; }

private:
    bool m_fieldsChecked = false;
    std::shared_ptr<QBPDFObjectArray> m_fields;
    std::optional<QList<std::shared_ptr<QBPDFAnnotation>>> m_order;
};

// Fields sit in the annotation layer, above the document, which installs this function when the
// library loads.
struct DocumentFormFunctions
{
    // The widgets among `widgets` whose annotation dictionary is `field` (the same numbered
    // object) or whose /Parent chain reaches it.
    QList<std::shared_ptr<QBPDFAnnotation>> (*widgetsOfField)(const QList<std::shared_ptr<QBPDFAnnotation>> &widgets,
                                                              const std::shared_ptr<QBPDFObjectDictionary> &field);
};
inline const DocumentFormFunctions &documentFormFunctions()
{
    return Installed<DocumentFormFunctions>::functions();
}

}
