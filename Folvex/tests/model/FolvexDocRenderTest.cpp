#include "CorpusChecks.h"
#include "ModelFixtures.h"
#include "support/TestCorpus.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How many real files (plain ones that qpdf finds sound) folvexdoc renders the first page of.
constexpr int realFiles = 20;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// What folvexdoc draws is the page as the page view shows it: poppler's own rendering of the
// crop box without annotations.
TEST(FolvexDocRender, RealPagesMatchPopplersOwnAt72And150Dpi)
{
    SKIP_WITHOUT_CORPUS();
    QImageReader::setAllocationLimit(1024); // megabytes: some real pages are large at 150 dpi
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QStringList files = soundPlainCorpusFiles(realFiles);
    ASSERT_EQ(files.size(), realFiles);
    for (const QString &file : files)
        for (const int dotsPerInch : {72, 150}) {
            const QString ours = folder.filePath(u"ours.png"_s);
            const QString theirs = folder.filePath(u"theirs"_s);
            ASSERT_TRUE(run(QStringLiteral(FOLVEXDOC_PATH), {u"render"_s, file, u"--page"_s, u"1"_s, u"--dpi"_s,
                                                             QString::number(dotsPerInch), u"-o"_s, ours}))
                << qPrintable(file);
            ASSERT_TRUE(run(u"pdftoppm"_s, {u"-hide-annotations"_s, u"-cropbox"_s, u"-r"_s, QString::number(dotsPerInch),
                                            u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, u"-png"_s, file, theirs}));
            EXPECT_GE(shareOfMatchingPixels(QImage(ours), QImage(theirs + u".png"_s)), 0.99)
                << qPrintable(file) << " at " << dotsPerInch;
        }
}

// A TIFF save holds one directory per page, each the page's size at the asked resolution and
// drawn as poppler draws the page.
TEST(FolvexDocRender, TiffSaveHoldsEveryPageAtItsResolution)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QString source = folder.filePath(u"source.pdf"_s);
    QFile pdf(source);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(PdfBuilder::withPages({{200, 300, "1 0 0 rg 20 20 100 150 re f"},
                                     {300, 200, "0 0 1 rg 50 50 200 100 re f"},
                                     {}})
                  .build());
    pdf.close();
    for (const int pixelsPerInch : {72, 200}) {
        const QString tiff = folder.filePath(u"out.tiff"_s);
        const ToolRun saved = folvexdoc({u"save"_s, source, u"-o"_s, tiff, u"--format"_s, u"tiff"_s, u"--ppi"_s,
                                         QString::number(pixelsPerInch)});
        ASSERT_EQ(saved.status, 0) << qPrintable(saved.err);
        QImageReader reader(tiff, "tiff");
        ASSERT_EQ(reader.imageCount(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString theirs = folder.filePath(u"theirs"_s);
            ASSERT_TRUE(run(u"pdftoppm"_s, {u"-r"_s, QString::number(pixelsPerInch), u"-f"_s, QString::number(page), u"-l"_s,
                                            QString::number(page), u"-singlefile"_s, u"-png"_s, source, theirs}));
            const QImage ours = reader.read();
            EXPECT_NEAR(ours.dotsPerMeterX(), pixelsPerInch / 0.0254, 1);
            EXPECT_GE(shareOfMatchingPixels(ours, QImage(theirs + u".png"_s)), 0.99)
                << "page " << page << " at " << pixelsPerInch << ": " << ours.width() << "x" << ours.height();
            reader.jumpToNextImage();
        }
    }
}
