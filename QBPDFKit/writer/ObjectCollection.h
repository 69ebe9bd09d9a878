#pragma once

#include "annotations/ObjectRegistrar.h"
#include "objects/SourceObject.h"
#include "writer/SourceScans.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <vector>

namespace qbpdf {

// Everything a save writes: the numbered objects of the document reached from the roots it is
// given (the catalog, the information dictionary), each once. Objects reached that have no
// number in the document (made in memory, or of another document) are numbered in the
// document first and the links to them re-pointed, so the output never refers to an object it
// does not contain. Iterative: any depth, and cycles end. One save, one thread.
//
// A direct container read from the document's bytes and still waiting to be parsed (a page's
// resources written inline) is not parsed either: its text is scanned for its references.
//
// Where the document's bytes are plain and the output is not encrypted, an object never parsed
// is not parsed for the save either: its text is scanned for its references and it is kept as
// its source, to be copied through.
class ObjectCollection
{
public:
    // An object kept as its source text.
    struct Source
    {
        quint32 number;
        quint32 generation;
        SourceObject text;
    };

    ObjectCollection(std::shared_ptr<QBPDFDocument> document, bool copySources = false);

    // Collects `root` (when it is a numbered object of the document) and all it reaches.
    void collectFrom(const QBPDFObjectPtr &root);
    // A value to store in a container: the value itself, or a numbered reference to it when it
    // had to be numbered in the document.
    QBPDFObjectPtr numbered(const QBPDFObjectPtr &value) { return m_registrar.registered(value); }
    // The collected objects by ascending number (those kept as sources aside).
    QBPDFArrayList objects() const;
    // The objects kept as their source text, by ascending number, handed over: the collection
    // keeps none of them afterwards.
    std::vector<Source> takeSources();
    bool contains(quint32 number) const { return number < m_collected.size() && m_collected[number]; }
    // The scans of unread objects the save's passes share.
    SourceScans &scans() { return m_scans; }

private:
    // Takes a numbered object of the document; true when it was not collected before.
    bool take(const QBPDFObjectPtr &object);
    // The reference's target as a numbered object of the document (numbered now when it was not).
    QBPDFObjectPtr ownTarget(const QBPDFObjectPtr &reference, QBPDFObjectPtr &replacement);
    void visitEntries(const QBPDFObjectPtr &container, QBPDFArrayList &pending);
    // Takes what a direct container that waits to be parsed refers to, read from its text
    // without parsing it; false when it must be parsed and visited instead.
    bool takeTextReferences(const QBPDFObjectPtr &container, QBPDFArrayList &pending);
    // Takes what the reference names; answers the reference to store in its place when it must change.
    QBPDFObjectPtr visitReference(const QBPDFObjectPtr &reference, QBPDFArrayList &pending);
    QBPDFObjectPtr takeTarget(const QBPDFObjectPtr &reference, QBPDFArrayList &pending);
    // Marks the number collected; false when it was before.
    bool claim(quint32 number);
    // Takes the object `reference` names as its source text, with what that text refers to;
    // false when the object must be parsed.
    bool takeSource(const QBPDFObjectPtr &reference, QBPDFArrayList &pending);
    // The unparsed object of that number as its source text, with its references.
    std::optional<SourceObject> sourceOf(SourceObject::Identity identity, std::vector<SourceObject::Identity> &references);

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectRegistrar m_registrar;
    bool m_copySources;
    SourceScans m_scans;
    std::vector<bool> m_collected;
    QBPDFArrayList m_objects;
    std::vector<Source> m_sources;
};

}
