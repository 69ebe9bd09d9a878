/*
 * Runs the folvexdoc tool with scripted clicks and drags, then judges the saved PDF with outside
 * programs. The fixture writes a blank file for each test, track() replays steps on it into an
 * output file, annotations() collects the dictionaries from qpdf's JSON and withSubtype() picks
 * the one under test. Every run starts from the blank file, so the cases don't build on one
 * another.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The annotation tools as `folvexdoc track` drives them, on a blank two-page file; what they
// made is read back from the saved file by qpdf and drawn by poppler.
class AnnotationToolsSaved : public FolderTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty() || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
            GTEST_SKIP() << "qpdf or pdftoppm is not installed: the saved files are not read back";
        m_blank = file(u"blank.pdf"_s, PdfBuilder::withPages({{612, 792, ""}, {612, 792, ""}}).build());
    }

    // A mouse step is a verb followed by page number, x and y; undo stands alone.
    ToolRun track(int tool, const QStringList &steps, const QString &out) const
    {
        return folvexdoc(QStringList{u"track"_s, m_blank, u"-o"_s, out, u"--tool"_s, QString::number(tool)} + steps);
    }
    // The annotation dictionaries of a file, as qpdf writes them in JSON.
    static QList<QJsonObject> annotations(const QString &pdf)
    {
        const ToolRun json = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=qpdf"_s, pdf});
        QList<QJsonObject> found;
        // The array under the "qpdf" key holds a header first, then the map of objects.
        const QJsonObject objects =
            QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"qpdf"_s).toArray().at(1).toObject();
        for (const QJsonValue &object : objects) {
            const QJsonObject value = object.toObject().value(u"value"_s).toObject();
            // Stream objects have no value entry and drop out here. Among the rest, having both
            // keys tells an annotation from, say, a font, which has a subtype but no rectangle.
            // Names keep their leading slash.
            if (value.contains(u"/Subtype"_s) && value.contains(u"/Rect"_s))
                found.append(value);
        }
        return found;
    }
    // The first match wins; with none, the empty object is what callers test for.
    static QJsonObject withSubtype(const QList<QJsonObject> &annotations, const QString &subtype)
    {
        for (const QJsonObject &annotation : annotations)
            if (annotation.value(u"/Subtype"_s).toString() == subtype)
                return annotation;
        return {};
    }

    QString m_blank;
};

// Both gestures begin at (100, 600). The drag passes (180, 560) and ends at (260, 520); the line
// case expects its two ends at the first and last of these points.
const QStringList kDrag{u"press"_s, u"1"_s, u"100"_s, u"600"_s, u"drag"_s,    u"1"_s, u"180"_s, u"560"_s,
                        u"drag"_s,  u"1"_s, u"260"_s, u"520"_s, u"release"_s, u"1"_s, u"260"_s, u"520"_s};
const QStringList kClick{u"click"_s, u"1"_s, u"100"_s, u"600"_s};

} // namespace

// Each tool of the annotation bar makes its annotation in one undo step: saved, it is what
// other readers read (and they draw the page without complaint); undone, it is gone.
TEST_F(AnnotationToolsSaved, EachToolMakesItsAnnotationInOneStep)
{
    struct Case
    {
        int tool;
        QStringList steps;
        QString subtype;
        std::function<void(const QJsonObject &annotation)> check;
    };
    const Case cases[] = {
        {21, kClick, u"/Text"_s,
         [](const QJsonObject &note) {
             EXPECT_TRUE(note.contains(u"/Popup"_s));
             EXPECT_TRUE(note.contains(u"/AP"_s));
         }},
        {24, kDrag, u"/FreeText"_s,
         [](const QJsonObject &comment) {
             EXPECT_EQ(comment.value(u"/F"_s).toInt(), 4);
             // Tools 24 and 25 make the same subtype; the border effect is what tells them apart.
             EXPECT_FALSE(comment.contains(u"/BE"_s));
             EXPECT_TRUE(comment.value(u"/DA"_s).toString().contains(u"Tf"_s));
         }},
        {25, kDrag, u"/FreeText"_s,
         [](const QJsonObject &cloud) {
             EXPECT_EQ(cloud.value(u"/BE"_s).toObject().value(u"/S"_s).toString(), u"/C"_s);
         }},
        {102, kDrag, u"/Line"_s,
         [](const QJsonObject &line) {
             EXPECT_EQ(line.value(u"/F"_s).toInt(), 4);
             const QJsonArray ends = line.value(u"/L"_s).toArray();
             // A fatal check leaves just this lambda, before the array is indexed; the loop over
             // the cases goes on.
             ASSERT_EQ(ends.size(), 4);
             EXPECT_EQ(QPointF(ends[0].toDouble(), ends[1].toDouble()), QPointF(100, 600));
             EXPECT_EQ(QPointF(ends[2].toDouble(), ends[3].toDouble()), QPointF(260, 520));
         }},
        {104, kDrag, u"/FreeText"_s,
         [](const QJsonObject &callout) {
             EXPECT_EQ(callout.value(u"/IT"_s).toString(), u"/FreeTextCallout"_s);
             // Six numbers are three points, so the callout line has a knee.
             EXPECT_EQ(callout.value(u"/CL"_s).toArray().size(), 6);
             EXPECT_EQ(callout.value(u"/LE"_s).toString(), u"/OpenArrow"_s);
         }},
        {22, kDrag, u"/Link"_s,
         [](const QJsonObject &link) {
             // In a border array without dashes the last entry is the width.
             EXPECT_EQ(link.value(u"/Border"_s).toArray().last().toDouble(), 1);
             EXPECT_EQ(link.value(u"/C"_s).toArray().size(), 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        const QString out = path(u"made.pdf"_s);
        const ToolRun made = track(c.tool, c.steps, out);
        ASSERT_EQ(made.status, 0) << qPrintable(made.err);
        EXPECT_FALSE(made.out.contains(u"undo none"_s)) << qPrintable(made.out);
        const QJsonObject annotation = withSubtype(annotations(out), c.subtype);
        ASSERT_FALSE(annotation.isEmpty()) << qPrintable(runProgram(u"qpdf"_s, {u"--json"_s, out}).out);
        c.check(annotation);
        // qpdf exits with 0 only when it has neither errors nor warnings to report.
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
        const ToolRun drawn = runProgram(u"pdftoppm"_s, {u"-r"_s, u"20"_s, u"-png"_s, out, path(u"page"_s)});
        EXPECT_EQ(drawn.status, 0);
        // Poppler can complain on stderr and still exit with 0.
        EXPECT_TRUE(drawn.err.isEmpty()) << qPrintable(drawn.err);

        // Replays the same steps from the blank file with a single undo: a tool that recorded
        // making and shaping as two steps would leave its annotation behind.
        const ToolRun undone = track(c.tool, c.steps + QStringList{u"undo"_s}, path(u"undone.pdf"_s));
        ASSERT_EQ(undone.status, 0) << qPrintable(undone.err);
        EXPECT_TRUE(withSubtype(annotations(path(u"undone.pdf"_s)), c.subtype).isEmpty());
    }
}

// A note clicked by the page's edge stays whole on the page.
TEST_F(AnnotationToolsSaved, ANoteClickedByTheEdgeIsKeptOnThePage)
{
    const QString out = path(u"note.pdf"_s);
    // The click is 7 points from the right edge of the 612 by 792 page and 4 from the top.
    ASSERT_EQ(track(21, {u"click"_s, u"1"_s, u"605"_s, u"788"_s}, out).status, 0);
    const QJsonArray rect = withSubtype(annotations(out), u"/Text"_s).value(u"/Rect"_s).toArray();
    ASSERT_EQ(rect.size(), 4);
    // A rectangle lists left, bottom, right and top, so entries 2 and 3 are the edges nearest the
    // click.
    EXPECT_LE(rect[2].toDouble(), 612);
    EXPECT_LE(rect[3].toDouble(), 792);
}
