#pragma once

#include "objects/ObjectTranslation.h"
#include "support/Installed.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <functional>
#include <memory>

class QBPDFDocument;

namespace qbpdf {

// Takes the interactive form along with pages that move to another document: the fields above
// the pages' widgets (their kids cut to what moves), and the form's calculation order, default
// appearance, resources and appearance flag. The fields are copied like the pages' objects, so
// that the widgets' /Parent leads to the copies; the form joins the destination's form. Fields
// sit in the annotation layer, above the document, which installs the one implementation
// (FieldTransfer) when the library loads.
class FormTransfer
{
public:
    // `copy` gives an object of the source a copy under a new number of the destination, which
    // is re-pointed with the pages' copies; `walk` copies what a copy reaches in `source`.
    using Copy = std::function<QBPDFObjectPtr(const QBPDFObjectPtr &original)>;
    using Walk = std::function<void(const QBPDFObjectPtr &copy, const QBPDFDocument &source)>;
    using Make = std::unique_ptr<FormTransfer> (*)(ObjectTranslation::Table &table, Copy copy, Walk walk);

    // A transfer made by the installed implementation.
    static std::unique_ptr<FormTransfer> make(ObjectTranslation::Table &table, Copy copy, Walk walk)
    {
        return Installed<Make>::functions()(table, std::move(copy), std::move(walk));
    }

    virtual ~FormTransfer() = default;
    // The fields of the widgets on `pages` (page dictionaries of `source`, already copied) and
    // the source's form entries that concern them.
    virtual void carry(const QBPDFDocument &source, const QList<std::shared_ptr<QBPDFObjectDictionary>> &pages) = 0;
    // Once every copy is re-pointed: the carried forms joined into the destination's catalog.
    virtual void placeInto(QBPDFDocument &destination) const = 0;
};

} // namespace qbpdf
