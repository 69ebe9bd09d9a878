/*
 * Checks what a document reads from and writes into its catalog: named destinations, scripts,
 * embedded files, page mode, version and the portfolio entry. Each test puts a small PDF together
 * as text in a PdfBuilder, opens it from bytes and compares the answers with the objects it wrote.
 * Most go through withCatalog, whose pages are objects 4 and 6, so a 4 or 6 in an expectation
 * names a page. Objects from 20 on hold tree nodes, file specifications and streams. The
 * extraction test also writes into a temporary folder and looks at what arrived there.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two pages (objects 4 and 6) and a catalog with `catalogEntries`; more objects from 20 on.
PdfBuilder withCatalog(const QByteArray &catalogEntries)
{
    // The builder already has a catalog as object 1; setting it again replaces it, so /Pages 2 0 R
    // has to be repeated or the pages would no longer be reachable.
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    return pdf;
}

std::shared_ptr<QBPDFDocument> open(const PdfBuilder &pdf)
{
    // A fatal ASSERT returns without a value and so cannot be used in a function that returns one.
    // The check here is therefore EXPECT, and a failed open is reported and still handed back.
    const auto document = QBPDFDocument::initWithData(pdf.build());
    EXPECT_TRUE(document);
    return document;
}

// The page object number an explicit destination array names first.
quint32 destinationPage(const QBPDFObjectPtr &destination)
{
    // Null, something other than an array, and an empty array end in 0, which is no page's object
    // number. [6 0 R /Fit] gives 6.
    const auto array = destination ? destination->asArray() : nullptr;
    const auto first = array && array->count() > 0 ? array->arrayValue().first() : nullptr;
    return first ? first->objectNumber() : 0;
}

QStringList fileNames(const std::shared_ptr<QBPDFDocument> &document)
{
    QStringList names;
    // The order is kept as delivered, because callers compare it with the order of the tree.
    for (const auto &file : document->onlyAttachedFiles())
        names.append(file->name());
    return names;
}

}

TEST(QBPDFDocumentNames, NameTreeWinsOverCatalogDestsAndNamesResolve)
{
    // The key "both" is defined twice: the catalog's /Dests leads to page 4, the name tree to page
    // 6. The expected 6 below shows which one wins.
    PdfBuilder pdf = withCatalog("/Dests << /both [4 0 R /Fit] /old [6 0 R /Fit] >> /Names << /Dests 20 0 R >>");
    pdf.set(20, "<< /Kids [21 0 R] >>");
    // The three values take different forms: a bare array, a dictionary with the array under /D,
    // and a dictionary whose /D is itself a name. That name, /old, is defined only in the
    // catalog's /Dests, so resolving byName crosses from one source to the other.
    pdf.set(21, "<< /Names [(both) [6 0 R /XYZ 0 0 0] (viaDict) << /D [4 0 R /Fit] >> (byName) << /D /old >>] >>");
    const auto document = open(pdf);
    // Both sources end up in one sorted list, and "both" appears in it once.
    EXPECT_EQ(document->destinations().keys(), (QStringList{u"both"_qs, u"byName"_qs, u"old"_qs, u"viaDict"_qs}));

    struct Case { QBPDFObjectPtr destination; quint32 page; };
    const auto explicitArray = QBPDFMakeArray({QBPDFMakeName(u"x"_qs)});
    // Names and strings look up the same entries: /old is written as a name in the catalog but
    // asked for as a string. The last case wraps a name in a /D dictionary, which is unwrapped
    // first and then resolved through viaDict to page 4.
    for (const Case &test : {Case{QBPDFMakeName(u"both"_qs), 6}, Case{QBPDFMakeString(u"old"_qs), 6},
                             Case{QBPDFMakeString(u"viaDict"_qs), 4}, Case{QBPDFMakeName(u"missing"_qs), 0},
                             Case{QBPDFMakeDictionary({{u"D"_qs, QBPDFMakeName(u"viaDict"_qs)}}), 4}})
        EXPECT_EQ(destinationPage(document->resolveDestination(test.destination)), test.page) << test.destination->description().toStdString();
    EXPECT_EQ(document->resolveDestination(QBPDFMakeName(u"missing"_qs)), nullptr);
    // An array counts as explicit already and comes back as the very same object, even though its
    // first element here is a name and not a page.
    EXPECT_EQ(document->resolveDestination(explicitArray), explicitArray);
}

TEST(QBPDFDocumentNames, LoopingAndSelfNestedTreesEndWithWhatWasRead)
{
    PdfBuilder pdf = withCatalog("/Names << /Dests 20 0 R >>");
    // Node 20 lists itself, and 22 lists 20 and 21 again, so a reader that did not remember
    // visited nodes would go round without end.
    pdf.set(20, "<< /Kids [21 0 R 20 0 R 22 0 R] >>");
    pdf.set(21, "<< /Names [(a) [4 0 R /Fit]] >>");
    pdf.set(22, "<< /Kids [20 0 R 21 0 R 23 0 R] >>");
    // The trailing 7 has no value to pair with; the pair before it must still be read.
    pdf.set(23, "<< /Names [(z) [6 0 R /Fit] 7] >>");
    LogCapture log;
    const auto document = open(pdf);
    EXPECT_EQ(document->destinations().keys(), (QStringList{u"a"_qs, u"z"_qs}));
    EXPECT_FALSE(log.lines().filter(u"Skipping name tree node"_qs).isEmpty());
}

TEST(QBPDFDocumentNames, ScriptsJoinInTreeOrderAndLatin1StreamsRead)
{
    PdfBuilder pdf = withCatalog("/Names << /JavaScript << /Kids [20 0 R 21 0 R] >> >>");
    // Tree order, not key order: "zeta" defines what "alpha" uses.
    pdf.set(20, "<< /Names [(zeta) << /S /JavaScript /JS (function f\\(\\) {}) >>] >>");
    // The code of alpha is in a stream while that of zeta is a string, and (empty) has no /JS at
    // all. Its entry adds no code to the expected text.
    pdf.set(21, "<< /Names [(alpha) << /S /JavaScript /JS 22 0 R >> (empty) << /S /JavaScript >>] >>");
    // The byte E9 on its own is not valid UTF-8; read as Latin-1 it becomes U+00E9, as expected
    // below.
    pdf.setStream(22, "", "f(); // caf\xe9");
    const auto document = open(pdf);
    EXPECT_EQ(document->embeddedJavaScriptCode(), u"function f() {}\nf(); // caf\u00e9\n\n"_qs);
    EXPECT_FALSE(open(withCatalog(""))->embeddedJavaScriptCode());
}

TEST(QBPDFDocumentNames, EmbeddedFilesInTreeOrderWithTheirData)
{
    PdfBuilder pdf = withCatalog("/Names << /EmbeddedFiles << /Kids [20 0 R 21 0 R] >> >> /PageMode /UseAttachments");
    // The first kid holds b.txt and the second a.txt, so sorting by name would give a different
    // order from the one expected.
    pdf.set(20, "<< /Names [(b.txt) << /Type /Filespec /F (b.txt) /EF << /F 22 0 R >> >>] >>");
    // The key of the last entry carries a number in angle brackets. It comes back as the parent
    // folder id 7, while the name is taken from /F and fileSpec() keeps the whole key. Without /EF
    // there is no data.
    pdf.set(21, "<< /Names [(a.txt) << /Type /Filespec /UF (a.txt) /EF << /F 23 0 R >> >> (<7>in.txt) << /F (in.txt) >>] >>");
    pdf.setStream(22, "/Type /EmbeddedFile", "bee");
    pdf.setStream(23, "/Type /EmbeddedFile", "alpha");
    const auto document = open(pdf);
    EXPECT_EQ(fileNames(document), (QStringList{u"b.txt"_qs, u"a.txt"_qs, u"in.txt"_qs}));
    const auto files = document->onlyAttachedFiles();
    EXPECT_EQ(files.at(1)->data(), QByteArray("alpha"));
    EXPECT_EQ(files.at(2)->parentFolderId(), 7u);
    EXPECT_EQ(files.at(2)->fileSpec(), u"<7>in.txt"_qs);
    EXPECT_FALSE(files.at(2)->data());
    EXPECT_EQ(document->pageMode(), 1);

    // Only the root's /Names array is searched, and the first file makes it.
    LogCapture log;
    // The file is listed in kid 20, but the root has only /Kids, so the removal is refused and
    // logged. Adding the file then creates the root's own array, which makes b.txt appear a second
    // time, at the end.
    EXPECT_FALSE(document->removeFileFromEmbeddedFiles(files.at(0)));
    EXPECT_TRUE(log.contains(u"Couldn't find file b.txt in Names array"_qs));
    document->addFileToEmbeddedFiles(files.at(0));
    EXPECT_EQ(fileNames(document), (QStringList{u"b.txt"_qs, u"a.txt"_qs, u"in.txt"_qs, u"b.txt"_qs}));
    // This takes out only the entry just added; the one in kid 20 stays, so the count goes from
    // four back to three.
    EXPECT_TRUE(document->removeFileFromEmbeddedFiles(files.at(0)));
    EXPECT_EQ(fileNames(document).size(), 3);
}

TEST(QBPDFDocumentNames, DocumentsWithoutTreesHaveNoFilesUntilTheFirstIsAdded)
{
    const auto document = open(withCatalog("/PageMode /UseOutlines"));
    EXPECT_FALSE(document->embeddedFiles());
    EXPECT_EQ(document->pageMode(), 0);
    const auto specification = QBPDFMakeDictionary({{u"F"_qs, QBPDFMakeString(u"new.txt"_qs)}});
    document->addFileToEmbeddedFiles(QBPDFFile::fileWithDictionary(specification, u"new.txt"_qs, document));
    const auto names = document->rootObject()->dictionaryFor(u"Names"_qs);
    ASSERT_TRUE(names);
    // Number 0 marks a direct object: the new dictionary is stored inside the catalog and not as
    // an object of its own.
    EXPECT_EQ(names->objectNumber(), 0u);
    EXPECT_EQ(fileNames(document), QStringList{u"new.txt"_qs});
}

TEST(QBPDFDocumentNames, ExtractionWritesOnlyTheLastNameComponentInsideTheFolder)
{
    QTemporaryDir root;
    // The target lies one level below the temporary folder, so that the listing at the end would
    // show a file written beside it.
    const QString folder = root.filePath(u"out"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case { QByteArray fileName; QString written; };
    // The four backslashes are two in the PDF text, where they stand for one, so the name is
    // dir\win.txt and win.txt is left. With ".." no usable name remains; the empty expectation
    // marks that no path but an error message must come back.
    for (const Case &test : {Case{"../../escape.txt", u"escape.txt"_qs}, Case{"/tmp/abs.txt", u"abs.txt"_qs},
                             Case{"dir\\\\win.txt", u"win.txt"_qs}, Case{"..", QString()}}) {
        PdfBuilder pdf = withCatalog("/Names << /EmbeddedFiles << /Names [(key) 20 0 R] >> >>");
        pdf.set(20, "<< /Type /Filespec /UF (" + test.fileName + ") /EF << /F 21 0 R >> >>");
        pdf.setStream(21, "", "data");
        const auto document = open(pdf);
        const auto file = document->onlyAttachedFiles().value(0);
        ASSERT_TRUE(file);
        QString error;
        const auto path = file->writeIntoFolder(folder, &error);
        if (test.written.isEmpty()) {
            EXPECT_FALSE(path) << test.fileName.constData();
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(path) << qPrintable(error);
        EXPECT_EQ(*path, QDir(folder).filePath(test.written));
        QFile written(*path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("data"));
    }
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"out"_qs});
}

TEST(QBPDFDocumentNames, PortfolioWithoutPageTreeOpensAndCatalogVersionWins)
{
    PdfBuilder portfolio;
    // /Collection is what lets a catalog without /Pages open; the next document has neither entry
    // and is refused with an error.
    portfolio.set(1, "<< /Type /Catalog /Collection << /View /D >> /Version /1.7 >>");
    QString error;
    const auto document = QBPDFDocument::initWithData(portfolio.build(), {}, &error);
    ASSERT_TRUE(document) << qPrintable(error);
    EXPECT_TRUE(document->isPortfolio());
    EXPECT_EQ(document->pageCount(), 0u);
    EXPECT_EQ(document->pdfVersion(), u"1.7"_qs);

    PdfBuilder neither(QByteArray("\n"), QByteArray("1.4"));
    neither.set(1, "<< /Type /Catalog >>");
    EXPECT_FALSE(QBPDFDocument::initWithData(neither.build(), {}, &error));
    EXPECT_TRUE(error.contains(u"Empty pages dictionary"_qs)) << qPrintable(error);

    PdfBuilder versioned(QByteArray("\n"), QByteArray("1.4"));
    versioned.set(1, "<< /Type /Catalog /Pages 2 0 R /Version /1.7 >>");
    versioned.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    versioned.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    const auto older = QBPDFDocument::initWithData(versioned.build());
    ASSERT_TRUE(older);
    // The catalog's /Version decides pdfVersion(), while majorVersion() and minorVersion() still
    // give the 1.4 passed to the builder.
    EXPECT_EQ(older->pdfVersion(), u"1.7"_qs);
    EXPECT_EQ(older->majorVersion(), 1u);
    EXPECT_EQ(older->minorVersion(), 4u);
}
