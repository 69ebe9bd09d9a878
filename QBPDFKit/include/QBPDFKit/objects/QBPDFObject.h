#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

#include <atomic>
#include <functional>

// The base of every PDF object kind (type code in objectType()). Holds its document and its
// immediate container weakly, its indirect identity (object number 0 for direct objects),
// the raw length of its source text and one byte of type code and flags.
//
// Objects are made by the QBPDFMake... functions or by the lexer and are always owned by
// std::shared_ptr. Identity fields change only while an object is registered or resolved;
// values of containers are immutable and replaced as a whole by every edit.
class QBPDFKIT_EXPORT QBPDFObject : public QBPDFObjectProtocol
{
public:
    ~QBPDFObject() override;

    std::shared_ptr<QBPDFDocument> document() const override;
    // The same document as document(), as the handle objects are made with
    // (qbpdf::IndirectObjectHolder).
    std::shared_ptr<qbpdf::IndirectObjectHolder> holder() const override;
    void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) override;
    std::shared_ptr<QBPDFObject> container() const override;
    void setContainer(const std::shared_ptr<QBPDFObject> &container) override;
    // The immediate container.
    std::shared_ptr<QBPDFObject> parentContainer() const;
    quint32 objectNumber() const override { return m_objectNumber; }
    quint32 generation() const override { return m_generation; }
    quint8 flags() const override { return quint8((m_bits.load(std::memory_order_relaxed) >> 4) & 0xF); }
    void setFlags(quint8 flags) override;
    bool isDirect() const override { return m_bits.load(std::memory_order_relaxed) & kDirectBit; }
    QBPDFObjectType objectType() const override { return QBPDFObjectType(m_bits.load(std::memory_order_relaxed) & 0xF); }
    const char *objectTypeName() const { return qbpdf::nameOfObjectType(objectType()); }
    quint64 rawLength() const override { return m_rawLength.load(std::memory_order_relaxed); }
    void setRawLength(quint64 rawLength) const { m_rawLength.store(rawLength, std::memory_order_relaxed); }

    QString objectID() const override;
    QString description() const override;

    QByteArray directObject() const override;
    QByteArray indirectObject() const override;
    void appendIndirectObject(QByteArray &output) const override;
    QBPDFObjectPtr resolvedObject() const override;

    // Keyed and indexed access: the element resolved. Only dictionaries, streams (their
    // dictionary), references (their target dictionary) and arrays answer; others log.
    virtual QBPDFObjectPtr object(const QString &key) const;
    virtual QBPDFObjectPtr object(qsizetype index) const;
    // Stores a new value with the key set (removed when `value` is null).
    virtual void setObject(const QString &key, const QBPDFObjectPtr &value);
    // Stores a new value with the element at `index` replaced (appended at the count).
    virtual void setObject(qsizetype index, const QBPDFObjectPtr &value);

    // Typed lookups by key: the entry as object(key) resolves it, when it is of that kind;
    // nothing, quietly, when it is absent or of another kind (the quiet accessors' rules).
    std::shared_ptr<QBPDFObjectArray> arrayFor(const QString &key) const;
    std::optional<bool> booleanFor(const QString &key) const;
    std::shared_ptr<QBPDFObjectDictionary> dictionaryFor(const QString &key) const;
    std::optional<qint64> integerFor(const QString &key) const;
    std::shared_ptr<QBPDFObjectName> nameFor(const QString &key) const;
    std::optional<double> numberFor(const QString &key) const;
    std::shared_ptr<QBPDFObjectStream> streamFor(const QString &key) const;
    std::shared_ptr<QBPDFObjectString> stringFor(const QString &key) const;

    // Removes every dictionary entry below this object (arrays, dictionaries, streams and the
    // objects references lead to, each numbered object once) for which `test` answers true;
    // the walk does not descend through the keys P, Parent and Popup. Main thread, like an edit.
    void removeReferencesToObjectsPassing(const std::function<bool(const QString &key, const QBPDFObjectPtr &value)> &test);

    // Same instance, or the same non-zero number and generation of the same document.
    virtual bool isEqual(const QBPDFObjectPtr &other) const;
    // The object number when non-zero, else the identity.
    size_t hash() const;
    // Orders by object number: negative, 0 or positive.
    int compare(const QBPDFObject &other) const;

    QBPDFObjectPtr copyWithDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                    quint32 generation) const override;

    void logUnexpectedCall(const char *method, const char *typeName) const override;

protected:
    QBPDFObject(QBPDFObjectType type, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr,
                quint32 objectNumber = 0, quint32 generation = 0);

    // Class name used in objectID().
    virtual const char *className() const = 0;
    // The value part of description(); empty when the object has no value yet.
    virtual QString valueDescription() const;

    std::shared_ptr<QBPDFObject> selfObject() const;
    // The document's end-of-line bytes, or a line feed without document.
    QByteArray endOfLine() const;
    // Gives a fresh copy this object's document and flags (the rest of the base copy is empty).
    void copyBaseInto(QBPDFObject &copy) const;
    // Registers this object again with its document when it is an indirect object.
    void registerAgain();
    // Tells its document that this object's value changed in memory.
    void noteChanged() const;
    // Binds a freshly parsed or copied object to a document under a number and generation.
    void bindIdentity(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation);
    // This value as an instance that may take an indirect identity: shared values (interned
    // names) are used by every document at once, so they answer a private duplicate.
    virtual std::shared_ptr<QBPDFObject> identifiableInstance() const { return selfObject(); }
    void setDirect(bool direct) const;
    // Shared objects (interned names, store entries) keep no container and no flags of a caller.
    bool isShared() const { return m_bits.load(std::memory_order_relaxed) & kSharedBit; }
    void setShared();
    void replaceFlags(quint8 flags) const;
    // Takes `length` as raw length when none is recorded yet; answers whether it is the one.
    bool claimRawLength(quint64 length) const;

    friend class QBPDFObjectReference;

private:
    static constexpr quint16 kDirectBit = 0x100;
    static constexpr quint16 kSharedBit = 0x200;

    std::weak_ptr<qbpdf::IndirectObjectHolder> m_holder;
    std::weak_ptr<QBPDFObject> m_container;
    quint32 m_objectNumber = 0;
    quint32 m_generation = 0;
    mutable std::atomic<quint64> m_rawLength{0};
    // Type code (low nibble), flags (high nibble), direct and shared bits.
    mutable std::atomic<quint16> m_bits{0};
};
