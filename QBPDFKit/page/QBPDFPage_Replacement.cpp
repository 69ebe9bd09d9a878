#include <QBPDFKit/page/QBPDFPage.h>

#include "page/ReplacementText.h"

std::optional<QByteArray> QBPDFPage::contentDataForReplacement(const QString &string, QBPDFRange range,
                                                               QMap<QString, QBPDFObjectPtr> *fonts)
{
    return qbpdf::ReplacementText(*this).contentDataForReplacement(string, range, fonts);
}

bool QBPDFPage::replaceText(QBPDFRange range, const QString &string)
{
    return qbpdf::ReplacementText(*this).replaceText(range, string);
}
