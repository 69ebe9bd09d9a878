/*
 * Builds the property dictionary that describes a pagination artifact, with its subtype written as
 * a PDF name.
 */
#include <QBPDFKit/content/QBPDFArtifactType.h>

#include <QBPDFKit/objects/QBPDFObjectName.h>

namespace {

QString nameOfSubtype(QBPDFArtifactType::PaginationSubtype subtype)
{
    switch (subtype) {
    case QBPDFArtifactType::PaginationSubtype::header:
        return QStringLiteral("Header");
    case QBPDFArtifactType::PaginationSubtype::footer:
        return QStringLiteral("Footer");
    case QBPDFArtifactType::PaginationSubtype::watermark:
        return QStringLiteral("Watermark");
    case QBPDFArtifactType::PaginationSubtype::unknown:
        break;
    }
    // Reached for the unknown subtype and for a value outside the enumeration.
    return QStringLiteral("Unknown");
}

}

QBPDFDictionaryMap QBPDFArtifactType::properties() const
{
    // Other kinds get an empty map, not one with a Type entry.
    if (m_kind != Kind::pagination)
        return {};
    return {{QStringLiteral("Type"), QBPDFMakeName(QStringLiteral("Pagination"))},
            {QStringLiteral("Subtype"), QBPDFMakeName(nameOfSubtype(m_subtype))}};
}
