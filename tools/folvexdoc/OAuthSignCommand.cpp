/*
 * Works out an OAuth 1.0 signature from what is typed on the command line. The two secrets are
 * taken out of the arguments first, which leaves the method, the URL and the KEY=VALUE pairs in
 * the order given. The base string is printed ahead of the signature made from the same bytes, so
 * a mismatch can be traced to one step or the other.
 */
#include "DocCommand.h"

#include "services/noteexport/OAuth1.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The OAuth 1.0 base string and HMAC-SHA1 signature of a request, as the note service's
// sign-in signs its token requests.
int runOAuthSign(QStringList arguments, const OpenAnswers &)
{
    const QString consumerSecret = DocArgs::takeOption(arguments, u"--consumer-secret"_s);
    const QString tokenSecret = DocArgs::takeOption(arguments, u"--token-secret"_s);
    if (arguments.size() < 2)
        throw DocUsageError{u"oauth-sign needs METHOD URL"_s};
    const QByteArray method = arguments.takeFirst().toLatin1();
    const QUrl url(arguments.takeFirst(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw DocUsageError{u"oauth-sign needs an absolute URL"_s};
    OAuth1::Parameters parameters;
    for (const QString &pair : std::as_const(arguments)) {
        const qsizetype equals = pair.indexOf(u'=');
        // The key ends at the first equals sign and needs at least one character: "a=b=c" gives
        // "a" and "b=c", while "=b" (index 0) and "b" (index -1) are refused.
        if (equals <= 0)
            throw DocUsageError{u"expected KEY=VALUE, not %1"_s.arg(pair)};
        parameters.append({pair.left(equals), pair.mid(equals + 1)});
    }
    const QByteArray base = OAuth1::baseString(method, url, parameters);
    writeLine(u"base "_s + QString::fromLatin1(base));
    writeLine(u"signature "_s + QString::fromLatin1(OAuth1::signature(base, consumerSecret, tokenSecret)));
    return 0;
}

const DocCommand oauthSignCommand(
    "oauth-sign", "oauth-sign METHOD URL --consumer-secret S [--token-secret T] KEY=VALUE...",
    "base STRING, then signature SIG: the request's OAuth 1.0 HMAC-SHA1 signature", runOAuthSign);

} // namespace
