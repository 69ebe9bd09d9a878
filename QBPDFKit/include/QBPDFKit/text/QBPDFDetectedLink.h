#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/support/QBPDFRange.h>

#include <QString>
#include <QUrl>

// A web address or a phone number found in a page's text, with the characters it covers.
struct QBPDFKIT_EXPORT QBPDFDetectedLink
{
    enum class Kind { Link, PhoneNumber };

    Kind kind = Kind::Link;
    QBPDFRange range;
    // The address of a link.
    QUrl url;
    // The number as the text writes it, for a phone number.
    QString phoneNumber;
};
