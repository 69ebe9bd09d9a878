#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <gtest/gtest.h>

namespace {

using Kind = ReportRecorder::Kind;

// Three pages; the first holds a link to the third and one to a web address.
std::shared_ptr<RZPDFDocument> documentWithLink()
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Dest [8 0 R /Fit] >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Link /Rect [10 40 100 60] /A << /S /URI /URI (https://example.org/) >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R] >>");
    return ModelFixtures::opened(pdf.build());
}

std::shared_ptr<QBPDFPage> engineTarget(const RZPDFImprint &link)
{
    return std::dynamic_pointer_cast<QBPDFAnnotationLink>(link.pdfImprint())->destination()->page();
}

} // namespace

TEST(LinkTargets, LinksFollowTheirPageAndLoseAPageThatLeft)
{
    const auto document = documentWithLink();
    const auto pages = document->pages();
    const auto first = pages.at(0);
    const RZPDFAnnotLinksDest targets = first->annotLinksDest();
    // Only the link to a page of the file is kept.
    ASSERT_EQ(targets.size(), 1u);
    const auto link = targets.begin()->first;
    EXPECT_EQ(targets.begin()->second, pages.at(2));

    const QList<RZPDFAnnotLinksDest> before = document->savePagesAnnotLinksDestArray();
    document->setPages({pages.at(2), pages.at(0), pages.at(1)}, QList({before.at(2), before.at(0), before.at(1)}));
    EXPECT_EQ(first->linkTarget(*link), pages.at(2));
    EXPECT_EQ(engineTarget(*link), pages.at(2)->pdfPage());

    // The saved lists go with their pages, as a caller that removes a page passes them.
    const QList<RZPDFAnnotLinksDest> saved = document->savePagesAnnotLinksDestArray();
    document->setPages({pages.at(0), pages.at(1)}, saved.mid(1));
    EXPECT_EQ(first->linkTarget(*link), nullptr);
    EXPECT_EQ(engineTarget(*link), nullptr);
}

TEST(LinkTargets, WithoutSavedTargetsNoLinkIsTouched)
{
    const auto document = documentWithLink();
    const auto pages = document->pages();
    const auto link = pages.at(0)->annotLinksDest().begin()->first;
    const ReportRecorder recorder(*document);
    document->setPages({pages.at(0), pages.at(1)}, std::nullopt);
    EXPECT_EQ(engineTarget(*link), pages.at(2)->pdfPage());
    EXPECT_EQ(recorder.kinds(), std::vector<Kind>({Kind::reordered}));

    // Fewer saved lists than pages: the pages past them restore from nothing, which still
    // drops a target that left the document.
    document->setPages({pages.at(1), pages.at(0)}, QList<RZPDFAnnotLinksDest>{{}});
    EXPECT_EQ(engineTarget(*link), nullptr);
}
