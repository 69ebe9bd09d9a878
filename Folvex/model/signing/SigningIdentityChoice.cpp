/*
 * Keeps the list of identities that may sign and the user's choice among them, then arms a
 * document's next save with that choice. The list is empty until refresh reads the source. The
 * choice is stored as certificate bytes and looked up in the list each time it is needed, so an
 * index is never kept between refreshes.
 */
#include "model/signing/SigningIdentityChoice.h"

#include "model/document/RZPDFDocument.h"
#include "platform/CertificateUsage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/signatures/CertificateTexts.h>
#include <QBPDFKit/signatures/SignatureFields.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QCoreApplication>

namespace {

// The widgets of the page the field names as its own (/P), else of every page: reading the
// annotations of every page of a long document costs more than the signing itself.
QList<std::shared_ptr<QBPDFAnnotation>> widgetsToSearch(QBPDFDocument &engine, const QString &fieldName)
{
    // A field whose page reference does not resolve is passed over, and the search over all pages
    // remains as the fallback.
    for (const auto &field : qbpdf::signatureFields(engine.shared_from_this())) {
        if (field.name != fieldName)
            continue;
        if (const auto page = engine.pageForReference(field.field->storedObject(u"P"_s)))
            return page->widgets();
    }
    return engine.allWidgets();
}

// Both the type and the name must match, and the first such widget is taken; null when there is
// none.
std::shared_ptr<QBPDFAnnotationWidgetSignature> signatureWidget(QBPDFDocument &engine, const QString &fieldName)
{
    for (const auto &widget : widgetsToSearch(engine, fieldName)) {
        const auto field = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(widget);
        if (field && field->fieldName() == fieldName)
            return field;
    }
    return nullptr;
}

} // namespace

// Identities and titles are appended together, so one index fits both lists. If the chosen
// identity was third and the first disappears, the choice is now found at index 1.
void SigningIdentityChoice::refresh()
{
    m_identities.clear();
    m_titles.clear();
    for (const auto &identity : m_source()) {
        if (!identity || !CertificateUsage::canSign(identity->certificateData()))
            continue;
        m_identities.append(identity);
        m_titles.append(qbpdf::DescriptionOfCertificate(identity->certificateData()));
    }
    // Forgets a choice that is no longer listed; otherwise it would come back by itself if a later
    // refresh listed that certificate again.
    if (!selectedIndex())
        m_selectedCertificate.clear();
}

std::optional<qsizetype> SigningIdentityChoice::selectedIndex() const
{
    if (m_selectedCertificate.isEmpty())
        return std::nullopt;
    for (qsizetype index = 0; index < m_identities.size(); ++index)
        if (m_identities.at(index)->hasCertificate(m_selectedCertificate))
            return index;
    return std::nullopt;
}

// An index outside the list, such as -1, clears the choice.
void SigningIdentityChoice::select(qsizetype index)
{
    m_selectedCertificate = index >= 0 && index < m_identities.size() ? m_identities.at(index)->certificateData()
                                                                      : QByteArray();
}

// When nothing matches, the earlier choice stays as it was.
bool SigningIdentityChoice::selectCertificate(const QByteArray &certificateDER)
{
    for (qsizetype index = 0; index < m_identities.size(); ++index) {
        if (m_identities.at(index)->hasCertificate(certificateDER)) {
            select(index);
            return true;
        }
    }
    return false;
}

std::shared_ptr<qbpdf::SigningIdentity> SigningIdentityChoice::selectedIdentity() const
{
    // The index is looked up afresh in the present list, so it is valid for the access that
    // follows.
    const auto index = selectedIndex();
    return index ? m_identities.at(*index) : nullptr;
}

// The result is the reason for failure, so an empty optional means success. The identity is
// checked before the document is searched, so a missing choice is reported first.
std::optional<QString> SigningIdentityChoice::armSigning(RZPDFDocument &document, const QString &fieldName) const
{
    const auto identity = selectedIdentity();
    if (!identity)
        return QCoreApplication::translate("SigningIdentityChoice", "Choose an identity to sign with.");
    const auto engine = document.pdfDocument();
    // A document without an engine takes the same way out as one without the field.
    if (const auto field = engine ? signatureWidget(*engine, fieldName) : nullptr) {
        document.armDigitalSignature(identity, field);
        return std::nullopt;
    }
    return QCoreApplication::translate("SigningIdentityChoice", "The document has no signature field \u201c%1\u201d.")
        .arg(fieldName);
}
