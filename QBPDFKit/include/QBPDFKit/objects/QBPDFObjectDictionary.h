#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/ObjectContainer.h>

#include <functional>
#include <optional>
#include <span>

// A PDF dictionary (type code 3). Its value is an immutable map from key text (as written,
// escapes kept) to object, replaced as a whole by edits. The "Parent" entry is kept apart,
// as a weak link plus the parent's object number, so page-tree and field parents do not keep
// their children alive in a cycle; it is shown again in dictionaryValue(). A top-level
// dictionary read from a file parses on first use.
class QBPDFKIT_EXPORT QBPDFObjectDictionary : public qbpdf::ObjectContainer
{
public:
    static const char *staticClassName() { return "QBPDFObjectDictionary"; }
    // Use QBPDFMakeDictionary...; objects live in std::shared_ptr.
    explicit QBPDFObjectDictionary(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr, quint32 objectNumber = 0,
                                   quint32 generation = 0);
    // The lexer's entry: the dictionary whose "<<" is at `offset`. Throws FolvexParseFailure.
    static std::shared_ptr<QBPDFObjectDictionary> dictionaryAtOffset(quint64 offset,
                                                                     const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                     quint32 objectNumber, quint32 generation,
                                                                     const QBPDFSharedBytes &data, QBPDFParseOptions options);

    // The entries, "Parent" included.
    QBPDFDictionaryMap dictionaryValue() const override;
    using EntryVisitor = std::function<void(const QString &key, const QBPDFObjectPtr &value)>;
    // Calls `visit` with every entry in key order, as dictionaryValue() lists them with the entry
    // `key` set to `value` (left out when null; no change for an empty key), without copying
    // the entries as dictionaryValue() does for a dictionary with a parent.
    void forEachEntry(const EntryVisitor &visit, const QString &key = {}, const QBPDFObjectPtr &value = nullptr) const;
    // Stores new entries ("Parent" split off); an indirect dictionary registers itself again
    // when its entries or its parent changed.
    void setDictionaryValue(const QBPDFDictionaryMap &value);
    // The entry resolved ("Parent": the resolved parent); nothing when absent.
    QBPDFObjectPtr object(const QString &key) const override;
    // The entry as stored, not resolved (a reference stays one), without copying the entries
    // as dictionaryValue() does for a dictionary with a parent; nothing when absent.
    QBPDFObjectPtr storedObject(const QString &key) const;
    using QBPDFObject::object;
    // Whether the entry is there ("Parent" included), its value not resolved.
    bool containsKey(const QString &key) const;
    // An entry looked at without parsing a dictionary that waits to be parsed: whether the key
    // is there and, when its value is a name, that name (null for any other value). Nothing
    // when only a parse can tell (text that is not plain, "Parent"); a parsed dictionary
    // answers from its entries. Reads no other object: safe on any thread.
    struct EntryGlance
    {
        bool present = false;
        QString name;

        // The name the entry resolves to, as far as a glance tells: null when the key is absent;
        // nothing when only a parse can tell (a value of another kind may resolve to a name).
        static std::optional<QString> resolvedName(const std::optional<EntryGlance> &glance)
        {
            if (!glance || (glance->present && glance->name.isNull()))
                return std::nullopt;
            return glance->name;
        }
    };
    std::optional<EntryGlance> glanceAtEntry(const QString &key) const;
    // Entries looked at as glanceAtEntry() does, in one look over the text: `glances` gets one
    // answer per key.
    void glanceAtEntries(std::span<const QString> keys, std::span<std::optional<EntryGlance>> glances) const;
    // A dictionary read in one look over its text, as a kid of a large page tree is: when the
    // text at `offset` of `data` (after white space) is a plain dictionary, it waits to be parsed,
    // as one dictionaryAtOffset() reads with QBPDFParseOptionDeferred does, and its entries `keys`
    // are glanced at as glanceAtEntries() does in the same look that finds where it ends. Nothing
    // when only a parse can read the text.
    static std::shared_ptr<QBPDFObjectDictionary> glancedDictionaryAtOffset(quint64 offset,
                                                                            const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                            quint32 objectNumber, quint32 generation,
                                                                            const QBPDFSharedBytes &data, QBPDFParseOptions options,
                                                                            std::span<const QString> keys,
                                                                            std::span<std::optional<EntryGlance>> glances);
    // Sets the entry, or removes it when `value` is null ("Parent" included).
    void setObject(const QString &key, const QBPDFObjectPtr &value) override;
    using QBPDFObject::setObject;
    // Merges `entries` and removes `keysToRemove` in one new value.
    void addEntriesFromDictionary(const QBPDFDictionaryMap &entries, const QStringList &keysToRemove = {});

    // The "Type" entry as stored.
    QBPDFObjectPtr type() const;
    // The "Subtype" entry as stored; an integer is answered as the name of its digits.
    QBPDFObjectPtr subtype() const;
    // The entry resolved, else the same key up the "Parent" chain (inherited attributes).
    QBPDFObjectPtr objectFromAncestorsForKey(const QString &key) const;
    // The object number of the parent, when there is one.
    std::optional<quint32> parentObjectNumber() const;

    void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) override;
    void setContainer(const std::shared_ptr<QBPDFObject> &container) override;
    // The dictionary itself; the first call resolves every entry once and keeps indirect
    // integers as plain integers.
    QBPDFObjectPtr resolvedObject() const override;
    QByteArray directObject() const override;
    void appendDirectObject(QByteArray &output) const override;
    // The inline form with the entry `key` written as `value` (left out when null), the
    // dictionary itself unchanged.
    void appendDirectObjectWithEntry(QByteArray &output, const QString &key, const QBPDFObjectPtr &value) const;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;
    void parseValue(QByteArrayView data, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const override;
    quint64 measureRawLength(QByteArrayView data) const override;
    QBPDFArrayList elementsLocked() const override;

private:
    // Glances at the dictionary whose text starts at `start`; answers its length when the text is
    // plain (when a key is escaped too, with no glance).
    static std::optional<qsizetype> glanceAtText(QByteArrayView text, qsizetype start, std::span<const QString> keys,
                                                 std::span<std::optional<EntryGlance>> glances);
    friend std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionaryWithID(const QBPDFDictionaryMap &,
                                                                            const std::shared_ptr<qbpdf::IndirectObjectHolder> &,
                                                                            quint32, quint32);
    // The stored map (no "Parent" except in copies), parsed first when needed.
    QBPDFDictionaryMap storedValue() const;
    void storeValue(const QBPDFDictionaryMap &value);
    void setParent(const QBPDFObjectPtr &parent);
    QBPDFObjectPtr parentValue() const;
    void adoptEntries(const QBPDFDictionaryMap &entries);

    mutable QBPDFDictionaryMap m_value;
    mutable std::weak_ptr<QBPDFObjectProtocol> m_parent;
    mutable std::optional<quint32> m_parentObjectNumber;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionary(const QBPDFDictionaryMap &entries);
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionaryWithDocument(const QBPDFDictionaryMap &entries,
                                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
// A dictionary with that identity; the caller registers it in the store.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDictionary> QBPDFMakeDictionaryWithID(const QBPDFDictionaryMap &entries,
                                                                 const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                 quint32 objectNumber, quint32 generation);
