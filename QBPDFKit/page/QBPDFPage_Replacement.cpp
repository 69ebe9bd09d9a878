/*
 * Both calls build a temporary ReplacementText on this page and pass it the range and the string,
 * so the helper lives for one call only.
 */
#include <QBPDFKit/page/QBPDFPage.h>

#include "page/ReplacementText.h"

std::optional<QByteArray> QBPDFPage::contentDataForReplacement(const QString &string, qbpdf::Range range,
                                                               QMap<QString, QBPDFObjectPtr> *fonts)
{
    return qbpdf::ReplacementText(*this).contentDataForReplacement(string, range, fonts);
}

bool QBPDFPage::replaceText(qbpdf::Range range, const QString &string)
{
    return qbpdf::ReplacementText(*this).replaceText(range, string);
}
