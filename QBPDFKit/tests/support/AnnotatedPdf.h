#pragma once

#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include <map>

// A document of `pageCount` pages built by PdfBuilder::withPages (page i is object 4 + 2i),
// whose first page has `annots` as its Annots value (none when empty) and which holds the
// extra objects (numbered from 20 up, say). Opened as the application opens files.
inline std::shared_ptr<QBPDFDocument> annotatedDocument(const QByteArray &annots,
                                                        const std::map<quint32, QByteArray> &objects = {},
                                                        int pageCount = 1, const QByteArray &catalogExtra = {})
{
    PdfBuilder pdf = PdfBuilder::withPages(pageCount);
    QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R";
    if (!annots.isEmpty())
        page += " /Annots " + annots;
    pdf.set(4, page + " >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    for (const auto &[number, body] : objects)
        pdf.set(number, body);
    return QBPDFDocument::initWithData(pdf.build());
}

// The annotation dictionary text as the engine writes it.
template<typename Object>
QString written(const Object &object)
{
    return object ? QString::fromLatin1(object->directObject()) : QStringLiteral("(none)");
}
