#pragma once

#include "signatures/OpenSSLHandles.h"

#include <QBPDFKit/signatures/SignatureValidationSettings.h>

#include <QStringList>

#include <vector>

namespace qbpdf {

class RevocationFetcher;

// Establishes the revocation state of each certificate of a signer's chain (all but its top)
// from OCSP answers and revocation lists, embedded in the signature or fetched. An answer
// counts only when its signature verifies to the anchors and it is valid at the time asked.
class RevocationChecker
{
public:
    // `known`: further certificates (carried by the signature or kept by the document) that
    // may complete the chain of an answer's signer; trusted only through the anchors.
    RevocationChecker(STACK_OF(X509) *chain, STACK_OF(X509) *known, X509_STORE *store, QList<quint32> &statuses,
                      QStringList &errors)
        : m_chain(chain), m_known(known), m_store(store), m_statuses(statuses), m_errors(errors)
    {
    }

    // The revocation-information attribute of the signer info, checked at the signing time.
    void checkEmbedded(CMS_SignerInfo *signerInfo, const QDateTime &signingTime);
    // DER OCSP answers and revocation lists the document keeps, checked like embedded ones.
    void checkStored(const QList<QByteArray> &ocspResponses, const QList<QByteArray> &revocationLists,
                     const QDateTime &signingTime);
    // OCSP responders, then revocation list addresses, of certificates still unknown, now;
    // never on a GUI application's own thread.
    void checkOnline(const SignatureValidationSettings &settings);

private:
    struct Embedded
    {
        CrlStackPtr crls{sk_X509_CRL_new_null()};
        std::vector<OcspResponsePtr> responses;
    };
    static Embedded embeddedRevocation(CMS_SignerInfo *signerInfo);
    void applyKept(const Embedded &kept, const QDateTime &signingTime);
    void applyOcsp(OCSP_RESPONSE *response, const QDateTime &time, bool online);
    void applyCrls(STACK_OF(X509_CRL) *crls, const QDateTime &time);
    void fetchOcsp(int index, const RevocationFetcher &fetcher);
    void fetchCrls(int index, const RevocationFetcher &fetcher, STACK_OF(X509_CRL) *crls);
    int lastChecked() const { return sk_X509_num(m_chain) - 1; }

    STACK_OF(X509) *m_chain;
    STACK_OF(X509) *m_known;
    X509_STORE *m_store;
    QList<quint32> &m_statuses;
    QStringList &m_errors;
};

}
