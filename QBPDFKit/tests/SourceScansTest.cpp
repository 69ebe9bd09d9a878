#include "annotations/FieldChain.h"
#include "document/QBPDFDocumentDetail.h"
#include "support/PdfBuilder.h"
#include "writer/SourceScans.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <gtest/gtest.h>
#include <future>

using namespace Qt::StringLiterals;

namespace {
QByteArray textOf(const qbpdf::SourceObject &source)
{
    QByteArray text;
    source.appendIndirectObject(text, 0, 0, "\n");
    return text;
}
}

// Scans made ahead answer for objects still unread, with their references; an object parsed and
// changed since is never answered with its old text.
TEST(SourceScans, AnswerOnlyForObjectsStillUnread)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Kind /Untouched /Next 21 0 R >>");
    pdf.set(21, "<< /Kind /Changed >>");
    pdf.setTrailer("/Root 1 0 R /Extra [20 0 R 21 0 R]");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    qbpdf::SourceScans scans(document);
    scans.scanAll();

    const auto changed = document->objectWithNumber(21, 0, true)->resolvedDictionary();
    ASSERT_TRUE(changed);
    changed->setObject(u"Kind"_s, QBPDFMakeName(u"New"_s));
    EXPECT_FALSE(scans.source({21, 0}, nullptr)) << "parsed since: written from its value";

    std::vector<qbpdf::SourceObject::Identity> references;
    const auto untouched = scans.source({20, 0}, &references);
    ASSERT_TRUE(untouched);
    EXPECT_TRUE(textOf(*untouched).contains("/Kind /Untouched /Next 21 0 R"));
    EXPECT_EQ(references, (std::vector<qbpdf::SourceObject::Identity>{{21, 0}}));
}

// Walking a widget's field chain reads its parents only: its appearance stream stays unread, so a
// save copies it as the file has it.
TEST(SourceScans, AFieldChainLeavesTheWidgetsOtherObjectsUnread)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Subtype /Widget /T (kid) /Parent 21 0 R /AP << /N 22 0 R >> >>");
    pdf.set(21, "<< /T (parent) /Kids [20 0 R] >>");
    pdf.setStream(22, "/BBox [0 0 1 1]", "0 g");
    pdf.setTrailer("/Root 1 0 R /Extra [20 0 R]");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    const auto widget = std::dynamic_pointer_cast<QBPDFObjectDictionary>(document->objectWithNumber(20, 0, true));
    ASSERT_TRUE(widget);
    ASSERT_TRUE(qbpdf::documentDetail(*document).isUnreadObject(22, 0));
    EXPECT_EQ(qbpdf::fullFieldName(qbpdf::fieldChain(widget)), u"parent.kid"_s);
    EXPECT_TRUE(qbpdf::documentDetail(*document).isUnreadObject(22, 0));
}

// Scans made ahead on another thread, while the document is in use, serve its next save: an
// object read and changed since is written from its value, the others are copied as scanned.
// A later save of other bytes finds none and scans for itself.
TEST(SourceScans, ScansMadeAheadServeTheNextSave)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Kind /Untouched /Next 21 0 R >>");
    pdf.set(21, "<< /Kind /Old >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Extra 20 0 R >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    const auto setKind = [&](const QString &kind) {
        document->objectWithNumber(21, 0, true)->resolvedDictionary()->setObject(u"Kind"_s, QBPDFMakeName(kind));
    };
    std::async(std::launch::async, [&] { qbpdf::SourceScans::scanAhead(document); }).get();
    setKind(u"Changed"_s);
    const QByteArray first = document->dataRepresentationForUpdatedDocument();
    EXPECT_TRUE(first.contains("/Kind /Changed")) << first.constData();
    EXPECT_TRUE(first.contains("/Kind /Untouched /Next 21 0 R"));

    setKind(u"Updated"_s);
    const QByteArray second = document->dataRepresentationForUpdatedDocument();
    EXPECT_TRUE(second.contains("/Kind /Updated")) << second.constData();
    EXPECT_TRUE(second.contains("/Kind /Untouched /Next 21 0 R"));
}
