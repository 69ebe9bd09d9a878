#include "model/export/DocumentText.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZRichTextCodec.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QTextDocument>

namespace DocumentText {

namespace {

QString allText(RZPDFDocument &document)
{
    QString text;
    for (const auto &page : document.pages()) {
        if (const auto pdfPage = page->pdfPage()) {
            pdfPage->prepareForSearch();
            text += pdfPage->pageString();
        }
    }
    return text;
}

} // namespace

QByteArray plainTextData(RZPDFDocument &document)
{
    return allText(document).toUtf8();
}

QByteArray richTextData(RZPDFDocument &document)
{
    QTextDocument text;
    text.setPlainText(allText(document));
    return RZRichTextCodec::write(text);
}

} // namespace DocumentText
