#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <functional>
#include <map>
#include <memory>

namespace qbpdf {

// Copies PDF values into the objects of another store (another document, or a one-page PDF
// being built): every indirect object reached is copied once, under a number the caller hands
// out, and the references to it lead to the copy. Streams keep their stored (still filtered)
// bytes. Unresolvable references become null. On the caller's thread; the source must not
// change meanwhile.
class SubtreeCopier
{
public:
    using NumberSource = std::function<quint32()>;
    // Receives each copied indirect object, bound to the target under its new number.
    using Keep = std::function<void(const QBPDFObjectPtr &)>;

    SubtreeCopier(std::shared_ptr<IndirectObjectHolder> target, NumberSource nextNumber, Keep keep);

    // The value in the target: a reference to the copy for an indirect object, else a direct
    // copy whose references lead to copies.
    QBPDFObjectPtr copy(const QBPDFObjectPtr &value);
    // The object's own value as a direct copy, also when it is indirect itself.
    QBPDFObjectPtr copyDirect(const QBPDFObjectPtr &object);

private:
    QBPDFObjectPtr copy(const QBPDFObjectPtr &value, int depth);
    QBPDFObjectPtr copyDirect(const QBPDFObjectPtr &object, int depth);
    QBPDFObjectPtr copyIndirect(const QBPDFObjectPtr &value, int depth);
    QBPDFObjectPtr copyStream(const QBPDFObjectStream &stream, int depth);

    std::shared_ptr<IndirectObjectHolder> m_target;
    NumberSource m_nextNumber;
    Keep m_keep;
    // Which source object a copy was made of: its store (or the object itself when it has no
    // number), number and generation. The store is held weakly, so a store that goes keeps its
    // identity and one made later at the same address is another.
    struct Source
    {
        std::weak_ptr<const void> owner;
        quint32 number;
        quint32 generation;
        bool operator<(const Source &other) const;
    };
    std::map<Source, quint32> m_numbers;
};

} // namespace qbpdf
