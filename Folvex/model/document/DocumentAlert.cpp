/*
 * Builds the fixed alerts and read errors and flattens them to one line of text. The factories
 * fill the four members in declaration order: message, informative text, domain, code. Alerts
 * leave the domain empty, and that, not the code, decides whether the line ends with the error's
 * domain and number.
 */
#include "model/document/DocumentAlert.h"

#include "platform/ApplicationInfo.h"


QString DocumentAlert::oneLine() const
{
    QString line = message;
    QString informative = informativeText;
    // Simplifying also folds runs of spaces, so the "\r\r" between two paragraphs ends up as a
    // single space.
    informative = informative.replace(u'\r', u' ').replace(u'\n', u' ').simplified();
    // A message ending in punctuation is followed by a space only, any other by a colon:
    // "Unsupported Security Handler" continues with ": Folvex does not support…", while the
    // question mark of the repair alert is kept without one.
    if (!informative.isEmpty())
        line += (line.back().isPunct() ? u" "_s : u": "_s) + informative;
    if (!domain.isEmpty())
        line += u" (%1 %2)"_s.arg(domain).arg(code);
    return line;
}

QString DocumentAlert::supportEmail()
{
    return u"support@folvex.org"_s;
}

DocumentAlert DocumentAlert::repairedFile()
{
    return {ApplicationInfo::perhapsProString(
                u"Folvex was unable to process the original document. Would you like to try opening with an alternative method?"_s),
            ApplicationInfo::perhapsProString(
                u"Annotations and interactive form fields will be lost.\r\rPlease consider sending the original file to %1 for analysis."_s
                    .arg(supportEmail())),
            {},
            0};
}

DocumentAlert DocumentAlert::unsupportedSecurityHandler()
{
    return {u"Unsupported Security Handler"_s,
            ApplicationInfo::perhapsProString(
                u"Folvex does not support the security handler used for this PDF document. Please contact %1 with a feature request."_s
                    .arg(supportEmail())),
            {},
            0};
}

// The reason is optional; when empty, the one-line form goes straight from the message to
// "(NSCocoaErrorDomain 259)".
DocumentAlert DocumentAlert::unreadableFile(const QString &fileName, const QString &reason)
{
    return {u"The file \u201c%1\u201d couldn\u2019t be opened because it isn\u2019t in the correct format."_s.arg(fileName),
            reason,
            u"NSCocoaErrorDomain"_s,
            259};
}

DocumentAlert DocumentAlert::passwordIncorrect()
{
    return {u"Password Incorrect. Try Again."_s, {}, {}, 0};
}
