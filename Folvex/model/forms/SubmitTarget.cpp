/*
 * Converts between a submit button's stored address with its flag bits and the sheet's fields:
 * of() splits an address by its scheme, target() and privateFlags() join the fields again, and
 * applyTo() hands both to the button.
 */
#include "model/forms/SubmitTarget.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>

using namespace Qt::StringLiterals;

namespace {

const QString kMailto = u"mailto:"_s;

} // namespace

SubmitTarget SubmitTarget::of(const QString &submitURL, quint64 privateFlags, const SubmitTarget &last)
{
    SubmitTarget shown = last;
    shown.includePdf = privateFlags & kIncludePdf;
    shown.includeIDTitle = privateFlags & kIncludeIDTitle;
    // Only the two options are fresh here; type and both addresses stay those of `last`.
    if (submitURL.isEmpty())
        return shown;
    const bool mail = submitURL.startsWith(kMailto, Qt::CaseInsensitive);
    shown.type = mail ? Type::email : Type::url;
    shown.email = mail ? submitURL.mid(kMailto.size()) : QString();
    shown.url = mail ? QString() : submitURL;
    return shown;
}

QString SubmitTarget::target() const
{
    return type == Type::email ? kMailto + email.trimmed() : url.trimmed();
}

quint64 SubmitTarget::privateFlags() const
{
    return kInstructionsPage | (includePdf ? kIncludePdf : 0) | (includeIDTitle ? kIncludeIDTitle : 0);
}

void SubmitTarget::applyTo(QBPDFAnnotationWidgetButtonSubmit &button) const
{
    button.setSubmitURLString(target(), privateFlags());
}
