/*
 * Reads the form's field tree in one depth-first walk that gathers two results at once: the full
 * names of the terminal fields, and the signature fields among them. Both public functions make a
 * fresh walk and keep one of the results, so nothing is cached here between calls. A document
 * without a form gives empty lists.
 */
#include <QBPDFKit/signatures/SignatureFields.h>

#include "signatures/DocumentCatalog.h"
#include "signatures/FormFieldNames.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <set>

namespace qbpdf {

namespace {

// Deeper field trees are damaged or hostile.
constexpr int kMaxFieldDepth = 64;

struct FieldWalk
{
    std::shared_ptr<QBPDFDocument> document;
    std::set<const void *> visited;
    QList<SignatureField> found;
    QStringList names;

    // Name and type flow downwards: a child extends the prefix, and a child without a type of its
    // own takes its parent's.
    void walk(const std::shared_ptr<QBPDFObjectArray> &kids, const QString &prefix, const QString &inheritedType, int depth)
    {
        if (!kids || depth > kMaxFieldDepth)
            return;
        for (const QBPDFObjectPtr &kid : kids->arrayValue()) {
            const auto field = kid ? kid->asDictionary() : nullptr;
            // A dictionary is taken once, so a tree that loops back on itself still ends, and a
            // field listed twice is found once.
            if (!field || !visited.insert(field.get()).second)
                continue;
            const QString partial = QBPDFStringValueOf(field->object(QStringLiteral("T")));
            // Under the prefix `form`, a partial name `sign` gives `form.sign`; without a partial
            // name the prefix stands unchanged.
            const QString name = partial.isNull() ? prefix : prefix.isEmpty() ? partial : prefix + u'.' + partial;
            const auto type = field->object(QStringLiteral("FT")) ? field->object(QStringLiteral("FT"))->asName() : nullptr;
            const QString fieldType = type ? type->stringValue() : inheritedType;
            const auto children = field->object(QStringLiteral("Kids")) ? field->object(QStringLiteral("Kids"))->asArray() : nullptr;
            // A node with named kids only groups them, so its own name is not listed.
            if (children && hasFieldKids(*children)) {
                walk(children, name, fieldType, depth + 1);
                continue;
            }
            names.append(name);
            if (fieldType == u"Sig")
                found.append(signatureField(name, field));
        }
    }

    // Kids that carry a name are fields; nameless ones are the field's widgets.
    static bool hasFieldKids(const QBPDFObjectArray &kids)
    {
        for (const QBPDFObjectPtr &kid : kids.arrayValue())
            if (const auto dictionary = kid ? kid->asDictionary() : nullptr; dictionary && dictionary->object(QStringLiteral("T")))
                return true;
        return false;
    }

    // A field whose value is missing or is no dictionary is still returned, with a null signature.
    SignatureField signatureField(const QString &name, const std::shared_ptr<QBPDFObjectDictionary> &field) const
    {
        const QBPDFObjectPtr value = field->object(QStringLiteral("V"));
        const auto dictionary = value ? value->asDictionary() : nullptr;
        return {name, field, dictionary ? QBPDFDigitalSignature::signatureWithPDFDictionary(dictionary, document) : nullptr};
    }
};

FieldWalk walkedFields(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto root = document ? DocumentCatalog::catalog(*document) : nullptr;
    const QBPDFObjectPtr form = root ? root->object(QStringLiteral("AcroForm")) : nullptr;
    const auto acroForm = form ? form->asDictionary() : nullptr;
    const QBPDFObjectPtr fields = acroForm ? acroForm->object(QStringLiteral("Fields")) : nullptr;
    FieldWalk walk{document, {}, {}, {}};
    // walk() takes a null array as empty, so a missing catalog, form or field list needs no check
    // of its own.
    walk.walk(fields ? fields->asArray() : nullptr, QString(), QString(), 0);
    return walk;
}

}

QList<SignatureField> signatureFields(const std::shared_ptr<QBPDFDocument> &document)
{
    return walkedFields(document).found;
}

QStringList formFieldNames(const std::shared_ptr<QBPDFDocument> &document)
{
    return walkedFields(document).names;
}

}
