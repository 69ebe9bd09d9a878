/*
 * Runs the folvexdoc program as a child process and checks it from outside, by its exit status,
 * its printed lines and the files it leaves behind. LibraryRun points the child's XDG folders into
 * a QTemporaryDir, so the runs of one test share their state through the disk: what one run adds,
 * the next one lists, moves or removes. The order of the runs inside a test therefore matters.
 * Results are read back through QBPDFKit, QImage or PropertyList, and through qpdf and pdftoppm
 * where those are installed.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "support/PdfBuilder.h"
#include "platform/PropertyList.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// folvexdoc with its data and cache folders inside `home`.
class LibraryRun
{
public:
    // Starts from the system environment so that the child keeps PATH and the like, then replaces
    // three variables. Each folder is named after its variable, which is why the tests look for
    // files under home/XDG_DATA_HOME/Folvex. Only path strings are kept, so `home` must outlive
    // the runs: its destructor deletes the folders.
    explicit LibraryRun(const QTemporaryDir &home)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            m_environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    }
    // Returns without waiting, and the process stays with the caller, which lets a test kill it
    // halfway. The environment is set first because QProcess takes it over at launch.
    void start(QProcess &process, const QStringList &arguments, const QString &command = QStringLiteral("library")) const
    {
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral(FOLVEXDOC_PATH), QStringList{command} + arguments);
    }
    // Blocks for up to two minutes. QProcess buffers both streams while it waits, so a child that
    // prints a lot does not stall on a full pipe, and both are read once the wait is over.
    ToolRun run(const QStringList &arguments, const QString &command = QStringLiteral("library")) const
    {
        QProcess process;
        start(process, arguments, command);
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QProcessEnvironment m_environment;
};

// The page has a square annotation, 100 wide and 60 high, followed by a text note of 20 by 20.
// Tests rely on there being exactly two: --select 1,2 takes both, and counts after an insertion
// start from 2.
QString sourceWithObjects(const QTemporaryDir &folder)
{
    return ModelFixtures::writeFile(folder, QStringLiteral("objects.pdf"),
                                    ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /Square /Rect [150 200 250 260] /C [1 0 0] >>",
                                                                        "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] >>"}));
}

} // namespace

TEST(FolvexDocLibrary, AddsListsReadsDrawsMovesAndRemoves)
{
    QTemporaryDir home;
    const LibraryRun library(home);
    const QString source = sourceWithObjects(home);
    // Two objects added twice give two lines, not four, so each pass stores the whole selection as
    // one item.
    const ToolRun added = library.run({QStringLiteral("add"), source, QStringLiteral("--page"), QStringLiteral("1"),
                                       QStringLiteral("--select"), QStringLiteral("1,2"), QStringLiteral("--twice")});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    const QStringList names = added.out.trimmed().split(u'\n');
    ASSERT_EQ(names.size(), 2);
    // A name already taken gets a number. If the first line is "added A.pdf", chopping four
    // characters leaves "added A", and the second line must be "added A 1.pdf".
    EXPECT_EQ(names[1], names[0].chopped(4) + QStringLiteral(" 1.pdf"));
    // Dropping the six characters of "added " leaves the file name. `item` is the file of the
    // first pass, followed through the rest of the test.
    const QString item = home.filePath(QStringLiteral("XDG_DATA_HOME/Folvex/Library/")) + names[0].mid(6);
    if (have(QStringLiteral("qpdf"))) {
        EXPECT_TRUE(qpdfFindsNoErrors(item));
    }

    // The newest item is listed first, so row 0 belongs to the second pass and its file name is
    // compared with names[1]. The columns are parted by tabs: index, file name, class, date.
    const QStringList rows = library.run({QStringLiteral("list")}).out.trimmed().split(u'\n');
    ASSERT_EQ(rows.size(), 2);
    const QStringList columns = rows[0].split(u'\t');
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(QStringLiteral("added ") + columns[1], names[1]);
    EXPECT_EQ(columns[2], QStringLiteral("QBPDFAnnotationText"));
    EXPECT_TRUE(QDateTime::fromString(columns[3], Qt::ISODate).isValid());

    // Index 1 is the older item, and it reads back as two lines for its two objects.
    EXPECT_EQ(library.run({QStringLiteral("read"), QStringLiteral("1")}).out.count(u'\n'), 2);
    const QString picture = home.filePath(QStringLiteral("thumb.png"));
    const ToolRun thumb = library.run({QStringLiteral("thumb"), QStringLiteral("0"), QStringLiteral("-o"), picture});
    EXPECT_TRUE(thumb.out.startsWith(QStringLiteral("size "))) << qPrintable(thumb.err);
    // The same 24 as the small row height that library-panel prints.
    EXPECT_EQ(QImage(picture).height(), 24);

    // Swaps the two items, so names[0] comes to the top. The later removal of index 0 depends on
    // this: it must delete the file in `item` and leave the other.
    EXPECT_EQ(library.run({QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("1")}).status, 0);
    EXPECT_TRUE(library.run({QStringLiteral("list")}).out.startsWith(QStringLiteral("0\t") + names[0].mid(6)));
    // With two items, index 5 is past the end. It must fail with status 1 and leave both in place
    // for the next removal.
    EXPECT_EQ(library.run({QStringLiteral("remove"), QStringLiteral("5")}).status, 1);
    EXPECT_EQ(library.run({QStringLiteral("remove"), QStringLiteral("0")}).status, 0);
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_EQ(library.run({QStringLiteral("list")}).out.count(u'\n'), 1);
}

// All rounds share one home, so later kills can land while an existing list is being replaced, not
// just while the first is written. A list that is absent passes; one that exists must parse.
TEST(FolvexDocLibrary, AKilledAddNeverLeavesAnUnreadableList)
{
    QTemporaryDir home;
    const LibraryRun library(home);
    const QString source = sourceWithObjects(home);
    const QString list = home.filePath(QStringLiteral("XDG_DATA_HOME/Folvex/Library/libraryManifest.plist"));
    for (int round = 0; round < 20; ++round) {
        QProcess process;
        library.start(process, {QStringLiteral("add"), source, QStringLiteral("--page"), QStringLiteral("1"),
                                QStringLiteral("--select"), QStringLiteral("1")});
        // Makes the delay count from a running process. The wait is 0 to 399 ms, so across 20
        // rounds the kill falls at different stages of the add.
        process.waitForStarted();
        QThread::msleep(QRandomGenerator::global()->bounded(400));
        process.kill();
        // The child must be gone before the list is opened, or the test could read a file still
        // being written.
        process.waitForFinished();
        QFile file(list);
        if (file.exists()) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Parsing alone is not enough: the top level must also be a list, as a readable file
            // of another shape would lose the library just the same.
            const std::optional<QVariant> read = PropertyList::read(file.readAll());
            ASSERT_TRUE(read && read->typeId() == QMetaType::QVariantList) << "round " << round;
        }
    }
}

TEST(FolvexDocLibrary, StampsCarryThePreferencesNameAndTheirColour)
{
    QTemporaryDir home;
    const LibraryRun tool(home);
    // Writes the preferences where the child's XDG_CONFIG_HOME points. Every tool run is a new
    // process, so a changed name takes effect at the next run without any notice.
    const auto setName = [&](const QByteArray &name) {
        ModelFixtures::writeFile(home, QStringLiteral("XDG_CONFIG_HOME/Folvex/Folvex.conf"),
                                 "[General]\nname=" + name + "\naddNameToAnnotations=true\n");
    };
    // The folder has to exist before the first setName call, because opening a QFile for writing
    // does not create missing parent folders.
    QDir().mkpath(home.filePath(QStringLiteral("XDG_CONFIG_HOME/Folvex")));
    // The two escapes are the UTF-8 bytes of ë. The second one ends before "st" because s is not a
    // hexadecimal digit.
    setName("T\xc3\xabst Reviewer");
    const QString stamps = QStringLiteral("stamps");
    // Each row has five columns: column 0 repeats the family, and column 2 is the path of the
    // stamp's PDF, which the test opens.
    const QStringList rows = tool.run({QStringLiteral("--family"), QStringLiteral("3")}, stamps).out.trimmed().split(u'\n');
    ASSERT_GT(rows.size(), 1);
    const QStringList columns = rows[0].split(u'\t');
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[0], QStringLiteral("3"));
    // Takes the title of the first stamp on the first page. "none" stands in when the page has no
    // stamp, so a failed comparison shows what was missing.
    const auto titleOf = [](const QString &path) {
        const auto document = QBPDFDocument::initWithURL(path);
        for (const auto &imprint : document->pageAtIndex(0)->imprints())
            if (const auto stamp = std::dynamic_pointer_cast<QBPDFAnnotationStamp>(imprint))
                return stamp->title();
        return QStringLiteral("none");
    };
    EXPECT_EQ(titleOf(columns[2]), QStringLiteral("Tëst Reviewer"));
    if (have(QStringLiteral("qpdf"))) {
        EXPECT_TRUE(qpdfFindsNoErrors(columns[2]));
    }
    // The path from the first listing is used again on purpose: after the name changes, another
    // listing must bring that same file up to date, not leave the old title in it.
    setName("Other");
    tool.run({QStringLiteral("--family"), QStringLiteral("3")}, stamps);
    EXPECT_EQ(titleOf(columns[2]), QStringLiteral("Other"));

    // The two stamps differ in colour alone, so their paths must differ by more than the label.
    // The slash in the label also checks that it does not end up as a folder separator that breaks
    // the add.
    for (const char *color : {"Red", "Blue"})
        EXPECT_EQ(tool.run({QStringLiteral("add"), QStringLiteral("--label"), QStringLiteral("a/b"), QStringLiteral("--type"),
                            QStringLiteral("UserDefinedAsDynamic"), QStringLiteral("--color"), QString::fromLatin1(color)},
                           stamps)
                      .status,
                  0);
    // Family 4 lists the stamps added by the user, here exactly the red and the blue one.
    const QStringList own = tool.run({QStringLiteral("--family"), QStringLiteral("4")}, stamps).out.trimmed().split(u'\n');
    ASSERT_EQ(own.size(), 2);
    EXPECT_NE(own[0].split(u'\t')[2], own[1].split(u'\t')[2]);
}

TEST(FolvexDocLibrary, BuiltinsListTheShapesAndTheBundledProofreadersMarks)
{
    const ToolRun builtins = folvexdoc({QStringLiteral("builtins")});
    ASSERT_EQ(builtins.status, 0) << builtins.err.toStdString();
    const QStringList lines = builtins.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("0 rectangle -0.50 -0.50 72.50 72.50"));
    // The marks come from the data bundled beside the program, found without --data.
    const QString rows = lines.last().section(u' ', 2);
    // The last line reads "proofreader rows N", and section(' ', 2) takes the N. toInt gives 0 for
    // text that is not a number, so a malformed count fails the check below as well.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("proofreader rows "))) << lines.last().toStdString();
    EXPECT_GE(rows.toInt(), 1);
}

TEST(FolvexDocLibrary, LibraryPanelShapesAndPlacesCells)
{
    QTemporaryDir home;
    const LibraryRun tool(home);
    const QString panel = QStringLiteral("library-panel");
    EXPECT_EQ(tool.run({}, panel).out, QStringLiteral("category 0\nrows 4\ncolumns 1\nrow-height 24\nwidth 150\n"));
    EXPECT_TRUE(tool.run({QStringLiteral("--category"), QStringLiteral("2")}, panel).out.contains(
        QStringLiteral("columns 3\nrow-height 24\nwidth 414\n")));
    EXPECT_TRUE(tool.run({QStringLiteral("--category"), QStringLiteral("1"), QStringLiteral("--large")}, panel)
                    .out.endsWith(QStringLiteral("row-height 48\nwidth 216\n")));
    // Categories run from 0 to 3. One past the end is a usage error with status 2, unlike the
    // status 1 of a removal that finds no item.
    EXPECT_EQ(tool.run({QStringLiteral("--category"), QStringLiteral("4")}, panel).status, 2);

    const QString source = sourceWithObjects(home);
    // Inserts one cell into a fresh copy of the source and returns the first printed line with the
    // object count of page 1. The count is -1 when the saved file does not open, which matches
    // none of the expected values. A placed cell gives 2 + 1 = 3 objects.
    const auto placed = [&](const QStringList &cell) {
        const QString out = home.filePath(QStringLiteral("placed.pdf"));
        const ToolRun run = tool.run(QStringList{source, QStringLiteral("-o"), out, QStringLiteral("--page"),
                                                 QStringLiteral("1"), QStringLiteral("--insert")} + cell, panel);
        const auto document = QBPDFDocument::initWithURL(out);
        const qsizetype count = document ? document->pageAtIndex(0)->imprints().size() : -1;
        return std::pair{run.out.section(u'\n', 0, 0), count};
    };
    EXPECT_EQ(placed({QStringLiteral("0"), QStringLiteral("--category"), QStringLiteral("0")}),
              std::pair(QStringLiteral("inserted shape"), qsizetype(3)));
    EXPECT_EQ(placed({QStringLiteral("0"), QStringLiteral("--category"), QStringLiteral("3"), QStringLiteral("--family"),
                      QStringLiteral("3")}),
              std::pair(QStringLiteral("inserted stamp"), qsizetype(3)));
    // Category 1 holds the user's items, and this library is empty, so row 99 finds nothing. The
    // output is still written, with the two objects of the source.
    EXPECT_EQ(placed({QStringLiteral("99"), QStringLiteral("--category"), QStringLiteral("1")}),
              std::pair(QStringLiteral("inserted none"), qsizetype(2)));
}

// A stamp comes from a file of its own: placed and saved, it keeps its appearance in the new
// file, which readers draw.
TEST(FolvexDocLibrary, APlacedStampSavesItsOwnAppearance)
{
    // Both programs are needed, one to check the structure and one to draw, so the test is skipped
    // when either is absent.
    if (!have(QStringLiteral("qpdf")) || !have(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "qpdf and pdftoppm check the saved file";
    QTemporaryDir home;
    const LibraryRun tool(home);
    const QString source = home.filePath(QStringLiteral("blank.pdf"));
    QFile blank(source);
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write(PdfBuilder::withPages(1).build());
    // Closing flushes the buffered bytes. Without it the child could read an incomplete PDF.
    blank.close();
    for (const QString &family : {QStringLiteral("1"), QStringLiteral("3")}) {
        const QString out = home.filePath(QStringLiteral("stamped%1.pdf").arg(family));
        const ToolRun run = tool.run({source, QStringLiteral("-o"), out, QStringLiteral("--page"), QStringLiteral("1"),
                                      QStringLiteral("--insert"), QStringLiteral("0"), QStringLiteral("--category"),
                                      QStringLiteral("3"), QStringLiteral("--family"), family},
                                     QStringLiteral("library-panel"));
        ASSERT_TRUE(run.out.startsWith(QStringLiteral("inserted stamp"))) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(qpdfFindsNoErrors(out)) << family.toStdString();
        // The page is blank and the two renders differ only in whether annotations are drawn, so
        // any difference between the images comes from the stamp.
        const QImage shown = firstPageRender(out, home.filePath(QStringLiteral("shown") + family));
        const QImage hidden = firstPageRender(out, home.filePath(QStringLiteral("hidden") + family), 40,
                                              {QStringLiteral("-hide-annotations")});
        // A null image differs from a valid one, so without this check a failed render could pass
        // as a visible stamp.
        ASSERT_FALSE(shown.isNull());
        EXPECT_NE(shown, hidden) << "family " << family.toStdString() << ": the stamp draws nothing";
    }
}

TEST(FolvexDocLibrary, StampPreviewDrawsTheUsersStampOrNothingWithoutALabel)
{
    QTemporaryDir home;
    const LibraryRun tool(home);
    const QString png = home.filePath(QStringLiteral("preview.png"));
    // The look and the colour are passed as numbers. Look 1 is reported as type 36, while the
    // colour 4 comes back unchanged.
    const ToolRun drawn = tool.run({QStringLiteral("--label"), QStringLiteral("Approved by QA"), QStringLiteral("--look"),
                                    QStringLiteral("1"), QStringLiteral("--color"), QStringLiteral("4"),
                                    QStringLiteral("-o"), png},
                                   QStringLiteral("stamp-preview"));
    EXPECT_EQ(drawn.status, 0) << drawn.err.toStdString();
    EXPECT_TRUE(drawn.out.startsWith(QStringLiteral("type 36 color 4\nsize "))) << drawn.out.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.height(), 24);
    EXPECT_GT(image.width(), image.height());
    // With neither look nor colour given, the defaults show: type 37 and colour 2. The empty label
    // still counts as success in the output, but no picture is made.
    EXPECT_EQ(tool.run({QStringLiteral("--label"), QString()}, QStringLiteral("stamp-preview")).out,
              QStringLiteral("type 37 color 2\npreview none\n"));
    // Look 3 is out of range and refused as a usage error, before any question of a label.
    EXPECT_EQ(tool.run({QStringLiteral("--look"), QStringLiteral("3")}, QStringLiteral("stamp-preview")).status, 2);
}
