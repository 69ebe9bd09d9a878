#include "support/TestCorpus.h"
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The corpus files that are not encrypted, from the given collections (all for none); none
// without the corpus's manifest.
QStringList plainCorpusFiles(const QSet<QString> &repositories = {})
{
    const QDir corpus = TestCorpus::folder();
    QFile manifest(corpus.filePath(u"manifest.tsv"_s));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
    const qsizetype fileColumn = header.indexOf(u"file"_s);
    const qsizetype repositoryColumn = header.indexOf(u"source_repo"_s);
    const qsizetype encryptedColumn = header.indexOf(u"encrypted"_s);
    QStringList files;
    while (!manifest.atEnd()) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).chopped(1).split(u'\t');
        if (row.size() == header.size() && (repositories.isEmpty() || repositories.contains(row[repositoryColumn]))
            && row[encryptedColumn] == u"n"_s)
            files.append(corpus.filePath(row[fileColumn]));
    }
    return files;
}

// The files from sample-file collections, as the benchmarks choose them (bench/xref_files.py).
QStringList sampleCorpusFiles()
{
    return plainCorpusFiles({u"veraPDF/veraPDF-corpus"_s, u"pdf-association/pdf-differences"_s, u"pdf-association/safedocs"_s,
                             u"py-pdf/sample-files"_s});
}

// Lines in order, each ending in its one line feed, their ranges and their blobs' ranges
// following each other over the whole page text.
void expectTiledPageText(QBPDFPage &page)
{
    const QString text = page.pageString();
    qsizetype position = 0;
    for (const auto &baseline : page.baselines()) {
        const qbpdf::Range range = baseline->rangeInPageString();
        ASSERT_FALSE(baseline->isEmpty());
        ASSERT_EQ(range.location, position);
        ASSERT_GT(range.length, 0);
        ASSERT_LE(range.end(), text.size());
        EXPECT_EQ(text.indexOf(u'\n', range.location), range.end() - 1);
        for (const auto &blob : baseline->blobs()) {
            ASSERT_EQ(blob->rangeInPageString().location, position);
            position = blob->rangeInPageString().end();
        }
        ASSERT_EQ(position, range.end());
    }
    EXPECT_EQ(position, text.size());
    EXPECT_TRUE(text.isEmpty() || text.endsWith(u'\n'));
}

} // namespace

TEST(QBPDFPageTextCorpusTest, PageTextsOfSampleFilesAreTiledByTheirLines)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList files = sampleCorpusFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "the corpus has no manifest of sample files";
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto document = QBPDFDocument::initWithData(file.readAll());
        if (!document)
            continue;
        for (const auto &page : document->pages()) {
            page->prepareForSearch();
            expectTiledPageText(*page);
        }
    }
}

TEST(QBPDFPageTextCorpusTest, ShowsTextAgreesWithTheTextModel)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList files = plainCorpusFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "the corpus has no manifest";
    // Enough pages of each file to meet its kinds of pages, few enough to stay quick.
    constexpr quint64 kPagesPerFile = 20;
    int withText = 0;
    int withoutText = 0;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each page is asked on a document of its own before anything else touched it, and
        // prepared for search on another.
        const auto asked = QBPDFDocument::initWithData(bytes);
        const auto prepared = QBPDFDocument::initWithData(bytes);
        if (!asked || !prepared)
            continue;
        ASSERT_EQ(asked->pageCount(), prepared->pageCount());
        for (quint64 index = 0; index < std::min(asked->pageCount(), kPagesPerFile); ++index) {
            SCOPED_TRACE(index);
            const bool shows = asked->pageAtIndex(index)->showsText();
            const auto page = prepared->pageAtIndex(index);
            page->prepareForSearch();
            EXPECT_EQ(shows, !page->baselines().isEmpty());
            ++(shows ? withText : withoutText);
        }
    }
    EXPECT_GT(withText, 0);
    EXPECT_GT(withoutText, 0);
}
