#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

// The kinds of artifact that marked content can carry; pagination artifacts (headers, footers,
// watermarks) have a subtype.
class QBPDFKIT_EXPORT QBPDFArtifactType
{
public:
    enum class Kind : quint8 { pagination, unknown, layout, page, background };
    enum class PaginationSubtype : quint8 { unknown, header, footer, watermark };

    static QBPDFArtifactType pagination(PaginationSubtype subtype) { return {Kind::pagination, subtype}; }
    static QBPDFArtifactType ofKind(Kind kind) { return {kind, PaginationSubtype::unknown}; }

    Kind kind() const { return m_kind; }
    PaginationSubtype subtype() const { return m_subtype; }

    // The property list of the "Artifact" marked sequence: Type and Subtype for pagination
    // artifacts, empty for the others.
    QBPDFDictionaryMap properties() const;

    friend bool operator==(const QBPDFArtifactType &, const QBPDFArtifactType &) = default;

private:
    QBPDFArtifactType(Kind kind, PaginationSubtype subtype) : m_kind(kind), m_subtype(subtype) {}

    Kind m_kind;
    PaginationSubtype m_subtype;
};
