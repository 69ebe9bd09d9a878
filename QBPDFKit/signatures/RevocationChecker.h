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
    RevocationChecker(STACK_OF(X509) *chain, X509_STORE *store, QList<quint32> &statuses, QStringList &errors)
        : m_chain(chain), m_store(store), m_statuses(statuses), m_errors(errors)
    {
    }

    // The revocation-information attribute of the signer info, checked at the signing time.
    void checkEmbedded(CMS_SignerInfo *signerInfo, const QDateTime &signingTime);
    // OCSP responders, then revocation list addresses, of certificates still unknown, now.
    void checkOnline(const SignatureValidationSettings &settings);

private:
    struct Embedded
    {
        CrlStackPtr crls{sk_X509_CRL_new_null()};
        std::vector<OcspResponsePtr> responses;
    };
    static Embedded embeddedRevocation(CMS_SignerInfo *signerInfo);
    void applyOcsp(OCSP_RESPONSE *response, const QDateTime &time, bool online);
    void applyCrls(STACK_OF(X509_CRL) *crls, const QDateTime &time);
    void fetchOcsp(int index, const RevocationFetcher &fetcher);
    void fetchCrls(int index, const RevocationFetcher &fetcher, STACK_OF(X509_CRL) *crls);
    int lastChecked() const { return sk_X509_num(m_chain) - 1; }

    STACK_OF(X509) *m_chain;
    X509_STORE *m_store;
    QList<quint32> &m_statuses;
    QStringList &m_errors;
};

}
