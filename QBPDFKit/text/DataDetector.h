#pragma once

#include <QBPDFKit/text/DetectedLink.h>

#include <QList>
#include <QString>

namespace qbpdf {
// Finds web addresses, mail addresses and phone numbers in text, as the engine's stand-in for a
// system data detector. It is conservative: an address without a scheme needs "www." or a
// common top-level domain, and a phone number needs an international "+" prefix or the usual
// grouping of a national number ("(555) 123-4567", "555-123-4567", "555-1234").
class DataDetector
{
public:
    // The finds in text order. Web addresses without a scheme get "http://", mail addresses
    // become "mailto:" links; a phone number keeps the text as written. Where two finds would
    // overlap, the one that starts first (then the longer) is kept. Any thread.
    static QList<DetectedLink> matchesInString(const QString &text);
};
} // namespace qbpdf
