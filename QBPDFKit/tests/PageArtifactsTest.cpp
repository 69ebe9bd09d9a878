#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QBPDFDocument> open(const QByteArray &bytes)
{
    QString error;
    auto document = QBPDFDocument::initWithData(bytes, {}, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

std::shared_ptr<QBPDFDocument> imprintDocument()
{
    return open(PdfBuilder::withPages({{200, 50, "BT /F1 12 Tf 10 20 Td (Draft) Tj ET"}}).build());
}

QString xObjectNames(const std::shared_ptr<QBPDFPage> &page)
{
    const auto resources = page->pageDictionary()->dictionaryFor(u"Resources"_qs);
    const auto xObjects = resources ? resources->dictionaryFor(u"XObject"_qs) : nullptr;
    return xObjects ? xObjects->dictionaryValue().keys().join(u' ') : QString();
}

} // namespace

TEST(PageArtifacts, StampedWatermarksAreFoundRemovedAndUndone)
{
    const auto document = open(PdfBuilder::withPages(1).build());
    const auto page = document->pages().first();
    const QBPDFImprint imprint(imprintDocument(), QPointF(100, 300));
    using Subtype = QBPDFArtifactType::PaginationSubtype;
    ASSERT_TRUE(page->embed(imprint, true, QBPDFArtifactType::pagination(Subtype::watermark), 0.5, u"Watermark"_qs,
                            std::nullopt, true));
    ASSERT_TRUE(page->embed(imprint, false, QBPDFArtifactType::pagination(Subtype::footer), 1, u"Footer"_qs,
                            std::nullopt, true));
    EXPECT_TRUE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_TRUE(page->hasArtifactsWithSubtype(u"Footer"_qs));
    EXPECT_FALSE(page->hasArtifacts(u"Header"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer Watermark"_qs);

    EXPECT_TRUE(page->removeArtifacts(u"Watermark"_qs, true));
    EXPECT_FALSE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_TRUE(page->hasArtifacts(u"Footer"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer"_qs);
    EXPECT_FALSE(page->removeArtifacts(u"Watermark"_qs, true));

    page->undoManager().undo();
    EXPECT_TRUE(page->hasArtifacts(u"Watermark"_qs));
    EXPECT_EQ(xObjectNames(page), u"Footer Watermark"_qs);
}

TEST(PageArtifacts, AnImprintWithoutDocumentIsRefused)
{
    const auto document = open(PdfBuilder::withPages(1).build());
    const auto page = document->pages().first();
    EXPECT_FALSE(page->embed(QBPDFImprint(nullptr, {}), true, std::nullopt, 1, u"Watermark"_qs, std::nullopt, true));
}
