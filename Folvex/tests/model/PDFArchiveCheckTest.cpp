/*
 * Checks how a document is recognised as declaring PDF/A in its XMP metadata. One test runs a
 * table of packets, good and bad, through the checker; the other opens whole documents to see that
 * the packet is found through the catalog's Metadata entry. What counts is a declaration of the
 * identification namespace in a packet that is well formed, within the size limit and without a
 * document type.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/PDFArchiveCheck.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <gtest/gtest.h>

namespace {

// `before` goes in front of the packet because XML wants a document type declaration ahead of the
// root element.
QByteArray packet(const QByteArray &description, const QByteArray &before = {})
{
    return before + "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           + description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

const QByteArray kArchive = "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                            "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>";

} // namespace

TEST(PDFArchiveCheck, FindsTheIdentificationNamespaceInWellFormedPackets)
{
    struct Case
    {
        const char *name;
        QByteArray xmp;
        bool archive;
    };
    QByteArray secure = kArchive;
    secure.replace("http://www.aiim", "https://www.aiim");
    const QByteArray other = "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"/>";
    QByteArray large = packet(kArchive);
    // The padding alone is as long as the limit, so the whole exceeds it. XML allows spaces before
    // the root element, which leaves the size as the one reason to refuse.
    large.insert(large.indexOf("<x:xmpmeta"), QByteArray(PDFArchiveCheck::kLargestMetadata, ' '));
    QByteArray invalidUtf8 = packet(kArchive);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte.
    invalidUtf8.insert(invalidUtf8.indexOf("<pdfaid:part>"), "\xC3\x28");
    // The nested case uses another prefix, since the namespace address is what matters. The body
    // never uses the entities of the two document types, so declaring them is enough for a
    // refusal. Chopping 30 bytes leaves `x:xmpmeta` unclosed, after the namespace has already been
    // declared.
    const Case cases[] = {
        {"declared", packet(kArchive), true},
        {"declared with https", packet(secure), true},
        {"declared on a nested element", packet("<rdf:Description><a xmlns:p=\"http://www.aiim.org/pdfa/ns/id/\"/></rdf:Description>"), true},
        {"other namespaces only", packet(other), false},
        {"namespace only as text", packet("<rdf:Description>http://www.aiim.org/pdfa/ns/id/</rdf:Description>"), false},
        {"not well-formed", packet(kArchive).chopped(30), false},
        {"undeclared entity", packet(kArchive + "&oops;"), false},
        {"document type with entities", packet(kArchive, "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"), false},
        {"external entity", packet(kArchive, "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"), false},
        {"not UTF-8", invalidUtf8, false},
        {"past 4 MB", large, false},
        {"empty", {}, false},
    };
    for (const Case &each : cases)
        EXPECT_EQ(PDFArchiveCheck::declaresPDFArchive(each.xmp), each.archive) << each.name;
}

TEST(PDFArchiveCheck, ReadsTheCatalogsMetadataStream)
{
    PdfBuilder archive = ModelFixtures::onePage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    // Replaces the catalog with one that names object 5 as its metadata.
    archive.set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
    archive.setStream(5, "/Type /Metadata /Subtype /XML", packet(kArchive));
    EXPECT_TRUE(PDFArchiveCheck::documentDeclaresPDFArchive(*ModelFixtures::opened(archive.build())->pdfDocument()));
    const PdfBuilder plain = ModelFixtures::onePage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    EXPECT_FALSE(PDFArchiveCheck::documentDeclaresPDFArchive(*ModelFixtures::opened(plain.build())->pdfDocument()));
}
