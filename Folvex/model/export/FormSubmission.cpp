/*
 * Decides both ends of a form submission as plain values, with no state kept between them. The
 * first function turns a target and flags into a request or an alert, and the second turns the
 * finished reply into what to show. Both are chains of early returns, so the order of the tests
 * decides which message or route wins.
 */
#include "model/export/FormSubmission.h"

#include "model/export/FormEncoding.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUnableToSubmit = u"Unable To Submit Form"_s;

} // namespace

std::variant<FormSubmission::Request, FormSubmission::Alert> FormSubmission::plan(const QString &target, qint64 flags,
                                                                                 const QString &formData,
                                                                                 const QByteArray &xfdf)
{
    if (target.trimmed().isEmpty())
        return Alert{kUnableToSubmit, u"This form has no address to submit to."_s};
    // One of the three bits is enough: flags 4 pass, while 8 (GET alone) is refused.
    if (!(flags & (kExportFormat | kXfdf | kSubmitPdf)))
        return Alert{kUnableToSubmit, u"Folvex does not support this submission method. Please contact Folvex support."_s};
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Must come before the host test below, which a mailto URL, having no host, would fail.
    if (scheme == u"mailto"_s)
        return Request{Request::Route::mail, {}, url, {}, {}};
    // A relative target has no scheme, so the alert quotes the whole target instead.
    if (!url.isValid() || url.isRelative() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return Alert{kUnableToSubmit, u"URL scheme of '%1' is not supported."_s.arg(scheme.isEmpty() ? target : scheme)};
    // Tested before GET, so flags 40 (32 + 8) still post.
    if (flags & kXfdf)
        return Request{Request::Route::http, "POST", url, u"application/vnd.adobe.xfdf"_s, xfdf};
    const QString formType = u"application/x-www-form-urlencoded"_s;
    if (flags & kGetMethod)
        return Request{Request::Route::http, "GET", FormEncoding::withQuery(url, formData), formType, {}};
    // Percent-encoded data is ASCII, so the conversion loses nothing.
    return Request{Request::Route::http, "POST", url, formType, formData.toLatin1()};
}

FormSubmission::Outcome FormSubmission::outcomeOf(const Reply &reply)
{
    if (reply.status == 0)
        return {Shown::alert, {u"Form Submit Failed"_s, u"The form could not be sent: %1"_s.arg(reply.error)}, {}};
    // Tested before the status, so an overlarge error page is reported by its size.
    if (reply.size > kLargestReply)
        return {Shown::alert, {u"Form Submit Failed"_s, u"The reply is too large."_s}, {}};
    if (reply.status != 200)
        return {Shown::alert, {u"Form Submit Failed"_s, u"Received response of:\n\n%1\n"_s.arg(reply.statusLine)}, {}};
    // "Text/HTML; charset=utf-8" becomes "text/html"; a missing header becomes an empty type and
    // falls through to the last return.
    const QString type = QString::fromLatin1(reply.contentType).section(u';', 0, 0).trimmed().toLower();
    // A Reply carries no body, so the alert's text stays empty here.
    if (type == u"text/plain"_s)
        return {Shown::alert, {u"Response to Form Submission"_s, {}}, type};
    if (type == u"application/pdf"_s)
        return {Shown::open, {}, type};
    if (type == u"text/html"_s || type == u"application/xhtml+xml"_s)
        return {Shown::text, {u"Response to Form Submission"_s, {}}, type};
    return {Shown::unexpected,
            {u"Unexpected Response"_s,
             u"Received content of type '%1'. Please contact the form author or Folvex support."_s.arg(type)},
            type};
}
