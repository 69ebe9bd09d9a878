#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include <QDate>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class NoteCommandsTest : public FolderTest
{
};

const QByteArray kNote = "<< /Type /Annot /Subtype /Text /Rect [-10 800 14 820] >>";
const QByteArray kHighlight = "<< /Type /Annot /Subtype /Highlight /F 4 /Rect [100 400 300 440] "
                              "/QuadPoints [100 440 300 440 100 400 300 400] /C [1 1 0] >>";

TEST_F(NoteCommandsTest, NoteStepsWriteTextAuthorDateAndPopup)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "needs qpdf";
    const QString source = file(u"in.pdf"_s, ModelFixtures::pageWithAnnotations({kNote}));
    EXPECT_EQ(folvexdoc({u"imprints"_s, source}).out.section(u'\t', 3, 6), u"0.00\t772.00\t24.00\t792.00"_s);

    const QString out = path(u"out.pdf"_s);
    const ToolRun run = folvexdoc({u"note"_s, source, u"-o"_s, out, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s,
                                   u"--no-name"_s, u"open"_s, u"type"_s, u"hello"_s, u"move"_s, u"40"_s, u"-30"_s,
                                   u"close"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    const auto rectOf = [](const QString &line, int from) {
        const QStringList parts = line.split(u' ');
        return QRectF(QPointF(parts[from].toDouble(), parts[from + 1].toDouble()),
                      QPointF(parts[from + 2].toDouble(), parts[from + 3].toDouble()));
    };
    EXPECT_EQ(rectOf(lines[2], 2), rectOf(lines[0], 2).translated(40, -30));
    EXPECT_TRUE(lines[3].startsWith(u"window hidden"_s));
    EXPECT_EQ(lines[4], u"contents hello"_s);
    EXPECT_EQ(lines[5], u"author "_s);
    EXPECT_TRUE(lines[6].endsWith(u" closed"_s));
    EXPECT_EQ(lines[7], u"changed 3"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString saved = toolOutput(u"qpdf"_s, {u"--show-object=20"_s, out});
    EXPECT_TRUE(saved.contains(u"/Contents (hello)"_s)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"/T ()"_s));
    EXPECT_TRUE(saved.contains(u"/M (D:"_s + QDate::currentDate().toString(u"yyyyMMdd"_s)));

    // Lock and unlock are the Locked flag; the list reads it back.
    const QString locked = path(u"locked.pdf"_s);
    folvexdoc({u"note"_s, source, u"-o"_s, locked, u"--page"_s, u"1"_s, u"--index"_s, u"1"_s, u"lock"_s});
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-object=20"_s, locked}).contains(u"/F 128"_s));
    EXPECT_EQ(folvexdoc({u"annots"_s, locked}).out, u"1\t1\tRZPDFAnnotationText\tText\tyes\tnormal\tyes\tnone\t\n"_s);
}

TEST_F(NoteCommandsTest, HighlightWithoutAppearancePrintsTranslucentYellow)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs pdftoppm";
    const QString source = file(u"in.pdf"_s, ModelFixtures::pageWithAnnotations({kHighlight}));
    EXPECT_TRUE(folvexdoc({u"annots"_s, source}).out.startsWith(u"1\t1\tRZPDFAnnotationMarkup\tHighlight\tno\tdarken\tno\t"_s));
    const QString out = path(u"out.pdf"_s);
    ASSERT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out}).status, 0);
    const QImage sheet = firstPageRender(out, path(u"sheet"_s), 72);
    ASSERT_EQ(sheet.size(), QSize(612, 792));
    const QColor centre = sheet.pixelColor(200, 792 - 420);
    EXPECT_NEAR(centre.red(), 255, 8);
    EXPECT_NEAR(centre.green(), 255, 8);
    EXPECT_NEAR(centre.blue(), 153, 8);
}

} // namespace
