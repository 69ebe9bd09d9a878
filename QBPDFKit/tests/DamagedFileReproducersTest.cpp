// Files that once crashed the tool, were read wrongly, cost seconds and gigabytes, or were
// refused although other readers open them: each is run through qbpdftool as a user would.
#include <QBPDFKit/document/QBPDFDocument.h>
#include "support/TestCorpus.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// A reproducer from the shared corpus; empty when it is not there.
QByteArray reproducer(const char *name)
{
    QFile file(TestCorpus::filePath(QStringLiteral("repro/") + QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ToolRun qbpdftool(const QStringList &arguments, const QByteArray &input)
{
    const std::optional<ToolRun> run = runQbpdftool(arguments, input);
    EXPECT_TRUE(run);
    return run.value_or(ToolRun{-1, {}, {}, false});
}

// The number of entries of a classic table and the sum of its subsection counts.
std::pair<int, int> tableEntriesAndHeaderCounts(const QByteArray &file)
{
    static const QRegularExpression header(QStringLiteral("^(\\d+) (\\d+)\\r?$"));
    static const QRegularExpression entry(QStringLiteral("^\\d{10} \\d{5} [nf] ?\\r?$"));
    const qsizetype xref = file.lastIndexOf("\nxref");
    const qsizetype trailer = file.indexOf("trailer", xref);
    int entries = 0;
    int counted = 0;
    for (const QByteArray &line : file.mid(xref + 5, trailer - xref - 5).split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (const auto match = header.match(text); match.hasMatch())
            counted += match.captured(2).toInt();
        else if (entry.match(text).hasMatch())
            ++entries;
    }
    return {entries, counted};
}

} // namespace

TEST(DamagedFileReproducers, OpenAsOtherReadersDoAndRewriteToFilesQpdfAccepts)
{
    SKIP_WITHOUT_CORPUS();
    const struct
    {
        const char *file;
        QByteArray info;     // a line `info` prints
        QByteArray text;     // text the rewrite shows
        QByteArray version;  // the rewrite's header
    } cases[] = {
        {"catalog-pages-is-a-page.pdf", "repaired: 3", "", "%PDF-1.4"},
        {"stale-xref-offsets.pdf", "repaired: 2", "Hello shifted world", "%PDF-1.4"},
        {"flate-bad-adler32.pdf", "repaired: no", "Checksum only", "%PDF-1.4"},
        {"indirect-name-objects.pdf", "repaired: no", "", "%PDF-1.4"},
        {"huge-object-number-valid.pdf", "repaired: no", "", "%PDF-1.4"},
        {"huge-object-number-no-xref.pdf", "repaired: 2", "", "%PDF-1.4"},
        {"bad-encryption-length.pdf", "encrypted: yes", "Potato", "%PDF-1.4"},
        {"r4-aes-no-key-length.pdf", "encrypted: yes", "asdfzxcv", "%PDF-1.7"},
        {"empty-owner-r6-user-password.pdf", "encrypted: yes", "asdfzxcv", "%PDF-1.7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray input = reproducer(c.file);
        if (input.isEmpty())
            GTEST_SKIP() << "the reproducers are not available";
        const ToolRun info = qbpdftool({u"info"_qs, u"{in}"_qs}, input);
        EXPECT_FALSE(info.crashed);
        EXPECT_EQ(info.exitCode, 0) << info.output.constData();
        EXPECT_TRUE(info.output.contains(c.info)) << info.output.constData();
        EXPECT_FALSE(info.output.contains("QFSFileEngine")) << "no file is opened by an empty name";

        const ToolRun rewrite = qbpdftool({u"rewrite"_qs, u"{in}"_qs, u"{out}"_qs}, input);
        ASSERT_EQ(rewrite.exitCode, 0) << rewrite.output.constData();
        EXPECT_TRUE(rewrite.outputFile.startsWith(c.version + '\n')) << rewrite.outputFile.left(16).constData();
        const auto [entries, counted] = tableEntriesAndHeaderCounts(rewrite.outputFile);
        EXPECT_EQ(entries, counted) << "the table is exact";
        const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, rewrite.outputFile);
        if (!check)
            continue;
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        const auto text = runTool(u"pdftotext"_qs, {u"{in}"_qs, u"-"_qs}, rewrite.outputFile);
        if (text) {
            EXPECT_TRUE(text->output.contains(c.text)) << text->output.constData();
        }
    }
}

TEST(DamagedFileReproducers, AHugeObjectNumberCostsOneEntry)
{
    SKIP_WITHOUT_CORPUS();
    for (const char *name : {"huge-object-number-valid.pdf", "huge-object-number-no-xref.pdf",
                             "large-object-number-found-by-fuzzing.pdf"}) {
        SCOPED_TRACE(name);
        const QByteArray input = reproducer(name);
        if (input.isEmpty())
            GTEST_SKIP() << "the reproducers are not available";
        // The store lists the objects the file has, not every number up to the highest (a table of
        // eight million entries); bench/compare-damaged times these files.
        if (const auto document = QBPDFDocument::initWithData(input))
            EXPECT_LT(document->objectEntryCount(), 100);
        for (const QStringList &arguments : {QStringList{u"info"_qs, u"{in}"_qs}, QStringList{u"rewrite"_qs, u"{in}"_qs, u"{out}"_qs}}) {
            const QString &command = arguments.first();
            const ToolRun run = qbpdftool(arguments, input);
            EXPECT_NE(run.exitCode, 2) << run.output.constData();
            EXPECT_FALSE(run.crashed);
            EXPECT_LT(run.outputFile.size(), 10 * 1024) << qPrintable(command);
            // The renderer would build a table up to the number (hundreds of megabytes).
            if (run.exitCode != 0) {
                EXPECT_TRUE(run.output.contains("Skipping the redraw of the document: its object numbers reach far beyond its size"))
                    << run.output.constData();
            }
        }
    }
}

TEST(DamagedFileReproducers, RefusedFilesEndWithAnErrorNeverASignal)
{
    SKIP_WITHOUT_CORPUS();
    // Each is refused for a reason of its own (no header, no page in the page tree, no catalog
    // outside an object stream of an unknown type); none may crash or hang.
    for (const char *name : {"refused-pdfium-bug_216.pdf", "refused-pdfjs-bug1606566.pdf",
                             "refused-pdfjs-poppler-937-0-fuzzed.pdf", "refused-qpdf-bad35.pdf",
                             "refused-qpdf-fuzz-16214.pdf"}) {
        SCOPED_TRACE(name);
        const QByteArray input = reproducer(name);
        if (input.isEmpty())
            GTEST_SKIP() << "the reproducers are not available";
        const ToolRun run = qbpdftool({u"info"_qs, u"{in}"_qs}, input);
        EXPECT_FALSE(run.crashed);
        EXPECT_TRUE(run.exitCode == 0 || run.output.contains("error: ")) << run.output.constData();
    }
}

TEST(DamagedFileReproducers, RendererCrashesAndLoopsEndOnlyTheRedraw)
{
    // Fuzzing inputs that reach the last open attempt: poppler crashes on them while drawing text
    // or loops while rebuilding their cross-reference table. The redraw runs in a helper process
    // that is stopped after ten seconds, so each ends with a redrawn document or an error.
    const QDir seeds(QStringLiteral(FOLVEX_FUZZ_DIR "/seeds-document"));
    const QStringList names = seeds.entryList({u"poppler-painter-*.pdf"_qs, u"open-*-timeout.pdf"_qs});
    ASSERT_EQ(names.size(), 5);
    for (const QString &name : names) {
        SCOPED_TRACE(qPrintable(name));
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ToolRun run = qbpdftool({u"info"_qs, u"{in}"_qs}, file.readAll());
        EXPECT_FALSE(run.crashed);
        EXPECT_TRUE((run.exitCode == 0 && run.output.contains("repaired: 3"))
                    || (run.exitCode == 1 && run.output.contains("error: ")))
            << run.output.constData();
    }
}
