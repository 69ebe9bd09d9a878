#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/support/Range.h>

#include <QString>
#include <QUrl>

namespace qbpdf {
// A web address or a phone number found in a page's text, with the characters it covers.
struct QBPDFKIT_EXPORT DetectedLink
{
    enum class Kind { Link, PhoneNumber };

    Kind kind = Kind::Link;
    Range range;
    // The address of a link.
    QUrl url;
    // The number as the text writes it, for a phone number.
    QString phoneNumber;
};
} // namespace qbpdf
