/*
 * Signs a document by appending an update to its bytes instead of rewriting them. FieldSigner
 * changes the field, page, form and catalog objects and hands the changed ones to an
 * AppendedUpdateWriter; signDocument then has the writer produce the bytes with room for a
 * signature and gets them signed. signArmedDocument runs this on a copy read from the file, stores
 * the result, and only then brings the open document into line with it. holdsAFile and
 * signsArmedAsUpdate tell whether a document can be signed this way.
 */
#include <QBPDFKit/signatures/SignedUpdate.h>
#include "document/QBPDFDocumentDetail.h"

#include "signatures/AppendedUpdateWriter.h"
#include "signatures/CmsSigner.h"
#include "signatures/DocumentCatalog.h"
#include "signatures/FormFieldNames.h"
#include "writer/DocumentSave.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/signatures/SignatureFields.h>
#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/support/QBPDFException.h>

namespace qbpdf {

namespace {

// Print and Locked: an invisible widget that is printed as it is and cannot be moved.
constexpr qint64 kWidgetFlags = 132;
// SignaturesExist and AppendOnly.
constexpr qint64 kSignatureFlags = 3;

// Looks at the entry itself, not at what it refers to. Together with asArray or asDictionary it
// tells a container with its own object number from one stored inside its owner.
bool isReference(const QBPDFObjectPtr &entry)
{
    return entry && entry->objectType() == QBPDFObjectTypeReference;
}

// Appends `element` to the array `key` of `owner`: an indirect array is written itself, a
// direct (or missing) one goes out with its owner.
void appendToArray(AppendedUpdateWriter &writer, const std::shared_ptr<QBPDFObjectDictionary> &owner, const QString &key,
                   const QBPDFObjectPtr &element)
{
    const QBPDFObjectPtr entry = owner->dictionaryValue().value(key);
    const auto array = entry ? entry->asArray() : nullptr;
    QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    elements.append(element);
    // The indirect array is changed in place, so it keeps its object number and its owner needs no
    // new version in the update.
    if (isReference(entry) && array) {
        array->setArrayValue(elements);
        writer.addObject(array);
    } else {
        // The owner is not handed to the writer here. The caller must do that, or the new element
        // would be missing from the update.
        owner->setObject(key, QBPDFMakeArray(elements));
    }
}

// Ties a signature to a field: first the checks that can refuse, then the field's value, then the
// form. It changes the document's own objects and cannot undo this, so a signing that fails after
// attach leaves them changed; signArmedDocument passes a copy for that reason. The writer is held
// by reference and must outlive this object.
class FieldSigner
{
public:
    FieldSigner(const std::shared_ptr<QBPDFDocument> &document, AppendedUpdateWriter &writer)
        : m_document(document), m_writer(writer)
    {
    }

    // Makes the field's value the signature `reference`; false with `error` when it cannot.
    bool attach(const QString &fieldName, const QBPDFObjectPtr &reference, QString *error)
    {
        // Checked before anything is changed: newWidget uses the first page and markForm the
        // catalog without testing them again. A catalog with object number 0 could not be written
        // as an object of the update.
        const auto root = DocumentCatalog::catalog(*m_document);
        if (!root || root->objectNumber() == 0 || !DocumentCatalog::firstPage(*m_document)) {
            *error = QStringLiteral("the document has no catalog or no page to sign on");
            return false;
        }
        const QList<SignatureField> fields = signatureFields(m_document);
        const auto existing = std::find_if(fields.begin(), fields.end(), [&](const SignatureField &f) { return f.name == fieldName; });
        std::shared_ptr<QBPDFObjectDictionary> field;
        if (existing != fields.end()) {
            // An update replaces objects by their number, so a field stored directly inside
            // another object (number 0) cannot be given a new version by itself.
            if (existing->signature || existing->field->objectNumber() == 0) {
                *error = existing->signature ? QStringLiteral("the field %1 is signed already").arg(fieldName)
                                             : QStringLiteral("the field %1 is no object of its own").arg(fieldName);
                return false;
            }
            field = existing->field;
            field->setObject(QStringLiteral("V"), reference);
            m_writer.addObject(field);
        } else if (!fieldName.isEmpty() && formFieldNames(m_document).contains(fieldName)) {
            *error = QStringLiteral("the field %1 is no signature field").arg(fieldName);
            // Adding a signature field under this name would give the form two different fields
            // with one name.
            return false;
        } else {
            // An empty name asks for a new field with a generated name; a name the form does not
            // use yet becomes the name of a new field.
            field = newWidget(fieldName.isEmpty() ? freeName(formFieldNames(m_document)) : fieldName, reference);
        }
        // An existing field is in the form already and must not be listed a second time.
        markForm(field, existing == fields.end());
        return true;
    }

private:
    static QString freeName(const QStringList &taken)
    {
        // Takes the lowest free number: with Signature1 and Signature3 taken the result is
        // Signature2. The loop ends because the list of taken names is finite.
        for (int number = 1;; ++number)
            if (const QString name = QStringLiteral("Signature%1").arg(number); !taken.contains(name))
                return name;
    }

    // Makes field and widget as one dictionary: FT, T and V belong to the field, Subtype, Rect, F
    // and P to the annotation on the page. The Rect of four zeros has no area, so nothing shows on
    // the page.
    std::shared_ptr<QBPDFObjectDictionary> newWidget(const QString &name, const QBPDFObjectPtr &reference)
    {
        const auto page = DocumentCatalog::firstPage(*m_document);
        const quint32 number = qbpdf::documentDetail(*m_document).reserveObjectNumber();
        const auto widget = QBPDFMakeDictionaryWithID(
            {{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Annot"))},
             {QStringLiteral("Subtype"), QBPDFMakeName(QStringLiteral("Widget"))},
             {QStringLiteral("FT"), QBPDFMakeName(QStringLiteral("Sig"))},
             {QStringLiteral("T"), QBPDFMakeStringWithDocument(name, qbpdf::objectHolder(m_document))},
             {QStringLiteral("V"), reference},
             {QStringLiteral("F"), QBPDFMakeInteger(kWidgetFlags)},
             {QStringLiteral("Rect"), QBPDFMakeArray({QBPDFMakeInteger(0), QBPDFMakeInteger(0), QBPDFMakeInteger(0), QBPDFMakeInteger(0)})},
             {QStringLiteral("P"), QBPDFMakeReference(page)}},
            qbpdf::objectHolder(m_document), number, 0);
        // Registers the widget under its reserved number, so that the references made to it from
        // the page and the form can be resolved.
        m_document->setObject(widget, number, 0);
        m_writer.addObject(widget);
        appendToArray(m_writer, page, QStringLiteral("Annots"), QBPDFMakeReference(widget));
        // Asked after appendToArray, which may just have put a direct array into the page. In that
        // case the page itself has changed and must be written; with an indirect array only the
        // array has.
        if (!isReference(page->dictionaryValue().value(QStringLiteral("Annots"))))
            m_writer.addObject(page);
        return widget;
    }

    // SigFlags on the form, and a new field listed in its Fields.
    void markForm(const std::shared_ptr<QBPDFObjectDictionary> &field, bool listField)
    {
        const auto root = DocumentCatalog::catalog(*m_document);
        const QBPDFObjectPtr entry = root->dictionaryValue().value(QStringLiteral("AcroForm"));
        auto form = entry ? entry->asDictionary() : nullptr;
        // A reference that leads to no dictionary counts as no form: a new one is made and stored
        // directly in the catalog.
        const bool indirect = isReference(entry) && form;
        if (!form)
            form = QBPDFMakeDictionary({{QStringLiteral("Fields"), QBPDFMakeArray({})}});
        else if (!indirect)
            form = std::static_pointer_cast<QBPDFObjectDictionary>(form->copy());
        form->setObject(QStringLiteral("SigFlags"), QBPDFMakeInteger(kSignatureFlags));
        if (listField)
            appendToArray(m_writer, form, QStringLiteral("Fields"), QBPDFMakeReference(field));
        // The form has changed in either case, through SigFlags, so it must go out: as its own
        // object when it has one, otherwise inside the catalog.
        if (indirect) {
            m_writer.addObject(form);
        } else {
            root->setObject(QStringLiteral("AcroForm"), form);
            m_writer.addObject(root);
        }
    }

    std::shared_ptr<QBPDFDocument> m_document;
    AppendedUpdateWriter &m_writer;
};

// The pages keep the widgets they had, whose fields learn the value the signed file gave them,
// so that a later save writes the field as the file has it.
void takeSignedValue(const std::shared_ptr<QBPDFDocument> &document, const QBPDFAnnotationWidget &widget)
{
    // Fields are matched by name because the kept widget's dictionary may be a different object
    // from the one the document now lists. Where both are the same object, the value is there
    // already.
    const auto kept = widget.fieldDictionary();
    for (const SignatureField &field : signatureFields(document))
        if (kept && field.field != kept && field.name == widget.fieldName())
            kept->setObject(QStringLiteral("V"), field.field->dictionaryValue().value(QStringLiteral("V")));
}

}

QByteArray SignedUpdate::signDocument(const std::shared_ptr<QBPDFDocument> &document, const SigningIdentity &identity,
                                      const QString &fieldName, QString *error)
{
    // An encrypted document with an empty key has not been unlocked, so an update could not be
    // encrypted to match the file.
    const bool locked = document && document->isEncrypted() && document->encryptKey().isEmpty();
    const bool rewritten = document && !holdsAFile(*document);
    if (!document || locked || rewritten) {
        *error = !document ? QStringLiteral("no document")
               : locked ? QStringLiteral("the document is locked")
                        : QStringLiteral("the document's bytes are no longer the file's: save it whole before signing");
        return {};
    }
    AppendedUpdateWriter writer(*document);
    // The number is reserved before the signature object exists, so that the field's V can refer
    // to it; the writer creates the object under that number.
    const quint32 signatureNumber = qbpdf::documentDetail(*document).reserveObjectNumber();
    if (!FieldSigner(document, writer).attach(fieldName, QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), signatureNumber, 0), error))
        return {};
    qsizetype contentLength = SignaturePlaceholder::kDefaultContentLength;
    // attach has run once before the loop, so a second attempt writes the same changed objects
    // again and adds no second field. The whole update is produced anew because a larger
    // reservation moves what follows it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SignaturePlaceholder placeholder;
        QByteArray bytes = writer.write(signatureNumber, contentLength, placeholder);
        qsizetype needed = 0;
        if (CmsSigner::signData(bytes, placeholder, identity, error, &needed))
            return bytes;
        // A size of 0 means that the failure had nothing to do with the reservation.
        if (needed == 0)
            break;
        contentLength = needed + SignaturePlaceholder::kContentSlack;
    }
    return {};
}

bool SignedUpdate::holdsAFile(const QBPDFDocument &document)
{
    // Asked first: a rebuild still owed is made now and counts.
    const int rewrites = document.wholeFileRewrites();
    const QBPDFDocumentPrivate &detail = qbpdf::documentDetail(document);
    // Equal counts mean no whole rewrite since the bytes were saved: 3 then and 3 now passes, 4
    // now does not. A repaired document is refused whatever the counts.
    return !detail.wasRepaired() && rewrites == detail.m_rewritesAtSavedBytes;
}

bool SignedUpdate::signsArmedAsUpdate(const QBPDFDocument &document)
{
    // An encrypted file takes an update encrypted with its own key, known once it is unlocked.
    const bool keyKnown = !document.isEncrypted() || !document.encryptKey().isEmpty();
    // signArmedDocument makes this same check itself, so asking here first serves to choose
    // between an update and a full save.
    return document.signingIdentity() && document.signatureWidgetToSignDigitally() && keyKnown
        && qbpdf::documentDetail(document).fileToExtend();
}

bool SignedUpdate::signArmedDocument(const std::shared_ptr<QBPDFDocument> &document, const Store &store, QString *error,
                                     const std::optional<QString> &password)
{
    if (!document || !signsArmedAsUpdate(*document)) {
        *error = QStringLiteral("the document cannot be signed by an update to its file");
        return false;
    }
    const auto identity = std::static_pointer_cast<SigningIdentity>(document->signingIdentity());
    // Any widget passes this cast. Whether its field can take a signature is decided in attach,
    // which looks the field up by name in the copy.
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(document->signatureWidgetToSignDigitally());
    if (!widget) {
        *error = QStringLiteral("the field to sign is no signature field");
        return false;
    }
    QByteArray signedFile;
    // Covers reading and signing the copy only; an exception from `store` or from the steps that
    // update the open document goes on to the caller.
    try {
        // Only the cross-reference chain of the copy is read, its entries taken from the document
        // when it holds these bytes: the field's objects as the file has them.
        const auto copy = QBPDFDocument::create();
        // The changes made by FieldSigner land in this copy, so a failure up to and including
        // `store` leaves the open document's objects alone.
        copy->setDataRepresentation(qbpdf::documentDetail(*document).fileToExtend());
        if (!qbpdf::documentDetail(*copy).workTrailerAlike(qbpdf::documentDetail(*document))) {
            *error = QStringLiteral("the document's cross-reference data cannot be read again");
            return false;
        }
        // The update is encrypted as the file is: the copy is unlocked as the document was.
        if (!copy->evaluateEncryption() && !(password && copy->unlockWithPassword(*password))) {
            *error = QStringLiteral("the document's password does not open its file");
            return false;
        }
        signedFile = signDocument(copy, *identity, widget->fieldName(), error);
    } catch (const NamedException &failure) {
        *error = failure.reason();
        return false;
    }
    // An empty result never reaches `store`. When storing fails, the document is still armed and
    // signing can be tried again.
    if (signedFile.isEmpty() || !store(signedFile, error))
        return false;
    // The document takes over the signed bytes first, because takeSignedValue looks up the field's
    // new value in the document. Disarming comes last, since it ends the state this method started
    // from.
    DocumentSave(document).finishUpdateOfItsFile(signedFile);
    takeSignedValue(document, *widget);
    document->setDigitallySigned(true);
    document->clearAfterSigningDigitally();
    return true;
}

}
