#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QDateTime>
#include <optional>

// The interface shared by every PDF value: QBPDFObject and its kinds, and the lightweight
// QBPDFObjectDirectInteger that containers use for their integers. Containers hold their
// elements as QBPDFObjectPtr.
//
// Asking a value for an accessor of another kind is no error: the call logs
// "Error: -[QBPDFObject <accessor>] unexpectedly called on <type> object" and yields an
// empty value. Accessors are safe to call from any thread; lazily parsed kinds serialise
// their own parse.
class QBPDFKIT_EXPORT QBPDFObjectProtocol : public std::enable_shared_from_this<QBPDFObjectProtocol>
{
public:
    virtual ~QBPDFObjectProtocol();

    // Identity. The document and the container are weak links: empty once they are gone.
    virtual std::shared_ptr<QBPDFDocument> document() const = 0;
    // The same document, as the handle objects are made with (qbpdf::IndirectObjectHolder).
    virtual std::shared_ptr<qbpdf::IndirectObjectHolder> holder() const = 0;
    virtual void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) = 0;
    // The outermost enclosing container; empty for a top-level object.
    virtual std::shared_ptr<QBPDFObject> container() const = 0;
    virtual void setContainer(const std::shared_ptr<QBPDFObject> &container) = 0;
    virtual quint32 objectNumber() const = 0;
    virtual quint32 generation() const = 0;
    virtual quint8 flags() const = 0;
    virtual void setFlags(quint8 flags) = 0;
    virtual bool isDirect() const = 0;
    virtual QBPDFObjectType objectType() const = 0;
    // Count of source bytes the value occupied where it was read (computed when unknown).
    virtual quint64 rawLength() const = 0;
    virtual QString objectID() const = 0;
    virtual QString description() const = 0;

    // Typed values.
    virtual QBPDFArrayList arrayValue() const;
    virtual bool boolValue() const;
    virtual QDateTime dateValue() const;
    virtual QBPDFDictionaryMap dictionaryValue() const;
    virtual qint64 longLongValue() const;
    virtual double realValue() const;
    virtual QString stringValue() const;

    // The inline form, and the form as an indirect object ("N G obj" ... "endobj").
    virtual QByteArray directObject() const = 0;
    virtual QByteArray indirectObject() const = 0;
    // The indirect form appended to `output`; writers of whole files use it so that large
    // stream data is copied once, straight into the file's buffer.
    virtual void appendIndirectObject(QByteArray &output) const { output += indirectObject(); }
    // The inline form appended to `output`: containers write their elements straight into it.
    virtual void appendDirectObject(QByteArray &output) const { output += directObject(); }

    // The value itself, or for a reference its target (parsed on first use). May parse, so
    // may run the lexer; never called while holding a component lock of a document.
    virtual QBPDFObjectPtr resolvedObject() const = 0;
    std::shared_ptr<QBPDFObjectArray> resolvedArray() const;
    std::shared_ptr<QBPDFObjectBoolean> resolvedBoolean() const;
    std::shared_ptr<QBPDFObjectDate> resolvedDate() const;
    // A stream answers its dictionary.
    std::shared_ptr<QBPDFObjectDictionary> resolvedDictionary() const;
    // A QBPDFObjectInteger or a direct integer.
    QBPDFObjectPtr resolvedInteger() const;
    std::shared_ptr<QBPDFObjectName> resolvedName() const;
    std::shared_ptr<QBPDFObjectReal> resolvedReal() const;
    std::shared_ptr<QBPDFObjectStream> resolvedStream() const;
    std::shared_ptr<QBPDFObjectString> resolvedString() const;

    // Quiet typed accessors: the resolved value when it is of that kind, else nothing, and
    // never a log line, for values whose kind is optional or damaged in real files. A stream
    // is no dictionary here and a real no integer.
    std::shared_ptr<QBPDFObjectArray> asArray() const;
    std::optional<bool> asBoolean() const;
    std::shared_ptr<QBPDFObjectDictionary> asDictionary() const;
    std::optional<qint64> asInteger() const;
    std::shared_ptr<QBPDFObjectName> asName() const;
    // An integer or a real, as a double.
    std::optional<double> asNumber() const;
    std::shared_ptr<QBPDFObjectStream> asStream() const;
    // A string or a date.
    std::shared_ptr<QBPDFObjectString> asString() const;

    // A new direct copy (names are shared and answer themselves).
    virtual QBPDFObjectPtr copy() const = 0;
    // A copy bound to the document under the number and generation (not registered).
    virtual QBPDFObjectPtr copyWithDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                            quint32 generation) const = 0;

    // Logs that the accessor `method` does not apply; `typeName` names the kind it was asked of.
    virtual void logUnexpectedCall(const char *method, const char *typeName) const = 0;

protected:
    QBPDFObjectPtr self() const;
    // The quiet accessors' answers for a value already resolved (null: nothing).
    static std::shared_ptr<QBPDFObjectArray> arrayOf(const QBPDFObjectPtr &resolved);
    static std::optional<bool> booleanOf(const QBPDFObjectPtr &resolved);
    static std::shared_ptr<QBPDFObjectDictionary> dictionaryOf(const QBPDFObjectPtr &resolved);
    static std::optional<qint64> integerOf(const QBPDFObjectPtr &resolved);
    static std::shared_ptr<QBPDFObjectName> nameOf(const QBPDFObjectPtr &resolved);
    static std::optional<double> numberOf(const QBPDFObjectPtr &resolved);
    static std::shared_ptr<QBPDFObjectStream> streamOf(const QBPDFObjectPtr &resolved);
    static std::shared_ptr<QBPDFObjectString> stringOf(const QBPDFObjectPtr &resolved);

private:
    template<typename T>
    std::shared_ptr<T> resolvedOfType(QBPDFObjectType type, const char *method) const;
};

// The text of a name, real or string; a null QString for other kinds or no object.
QBPDFKIT_EXPORT QString QBPDFStringValueOf(const std::shared_ptr<QBPDFObjectProtocol> &object);
