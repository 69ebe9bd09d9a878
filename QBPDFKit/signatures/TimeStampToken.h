#pragma once

#include "signatures/OpenSSLHandles.h"

#include <optional>

namespace qbpdf {

// Checks time-stamp tokens (CMS signed data holding a time-stamp info): the token's own
// signature, its message imprint against the bytes it claims to stamp, and the stamping
// authority's chain to the anchors for time stamping.
class TimeStampToken
{
public:
    static bool isTimeStampToken(CMS_ContentInfo *cms);
    // The token's time when its signature holds and it stamps `stamped`; none, with `error`
    // set, otherwise. The authority is not judged here.
    static std::optional<QDateTime> stampedTime(CMS_ContentInfo *token, QByteArrayView stamped, QString *error);
    // The token's signer chains to the store's anchors for time stamping at `time`.
    static bool authorityChains(CMS_ContentInfo *token, X509_STORE *store, const QDateTime &time);
    // The token's time without any check (for reporting an unverified time).
    static QDateTime claimedTime(CMS_ContentInfo *token);

private:
    static TsTokenInfoPtr tokenInfo(CMS_ContentInfo *token);
    static bool imprintMatches(TS_TST_INFO *info, QByteArrayView stamped);
};

}
