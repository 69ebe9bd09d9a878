/*
 * Checks the annotation listing of qbpdftool against an independent reading of the same file. For
 * real files, qpdf dumps pages and objects as JSON, expectedLines() walks each page's annotations
 * through that dump and formats them as the tool should, and the two lists must agree in content
 * and order. A small built document then pins down the exact text, including corners given in
 * reverse and absent entries.
 */
#include "support/TestCorpus.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// qpdf's JSON of a file: its pages and its objects.
struct QpdfJson
{
    // Entries name their page object by a reference text, which resolved() follows into the
    // objects.
    QJsonArray pages;
    // Keyed by "obj:" and the reference, for example "obj:20 0 R".
    QJsonObject objects;

    // The value behind "N G R" texts (a stream answers its dictionary).
    QJsonValue resolved(QJsonValue value) const
    {
        // A reference may lead to another one, so the lookup repeats; ten steps at most keep
        // references that form a circle from looping forever. An object that is not in the table
        // gives an undefined value, which ends the loop and later reads as an empty object, an
        // empty array or 0.
        for (int hops = 0; hops < 10 && value.isString() && value.toString().endsWith(u" R"_s); ++hops) {
            const QJsonObject entry = objects.value(u"obj:"_s + value.toString()).toObject();
            value = entry.contains(u"value"_s) ? entry.value(u"value"_s)
                                               : entry.value(u"stream"_s).toObject().value(u"dict"_s);
        }
        return value;
    }
};

QString number(double value)
{
    QString text = QString::number(value, 'f', 6);
    // Drops zeros after the decimal point and then the point itself: 10.500000 becomes 10.5 and
    // 100.000000 becomes 100. Once the point is gone the loop stops, which keeps the zeros of the
    // whole number.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A tiny negative value such as -0.0000001 is rounded to -0.000000 and stripped to -0.
    return text == u"-0"_s ? u"0"_s : text;
}

// The lines qbpdftool annots should print, from qpdf's view of each page's /Annots.
QStringList expectedLines(const QpdfJson &json)
{
    QStringList lines;
    for (qsizetype page = 0; page < json.pages.size(); ++page) {
        const QJsonObject pageDictionary = json.resolved(json.pages[page].toObject().value(u"object"_s)).toObject();
        // Starts again on each page and is raised only for entries that are listed, so skipped
        // ones leave no gap in the numbers.
        int index = 0;
        for (const QJsonValue &entry : json.resolved(pageDictionary.value(u"/Annots"_s)).toArray()) {
            const QJsonObject annotation = json.resolved(entry).toObject();
            const QJsonValue subtype = json.resolved(annotation.value(u"/Subtype"_s));
            // An entry counts as an annotation when it has a subtype or at least says /Type
            // /Annot; in the second case the subtype is printed as a dash.
            if (annotation.isEmpty() || (!subtype.isString() && json.resolved(annotation.value(u"/Type"_s)) != u"/Annot"_s))
                continue;
            const QJsonArray rect = json.resolved(annotation.value(u"/Rect"_s)).toArray();
            // A rectangle without exactly four entries is listed as four zeros.
            double corners[4] = {0, 0, 0, 0};
            if (rect.size() == 4) {
                for (int i = 0; i < 4; ++i)
                    corners[i] = json.resolved(rect[i]).toDouble();
            }
            // The corners may be stored in any order, so the smaller and larger values are sorted
            // out: [100 200 50 150] gives 50 150 100 200. Names in the JSON keep their slash,
            // which mid(1) removes, and a missing /F reads as 0.
            lines.append(u"%1 %2 %3 %4 %5 %6 %7 %8"_s.arg(page + 1)
                             .arg(++index)
                             .arg(subtype.isString() ? subtype.toString().mid(1) : u"-"_s)
                             .arg(number(std::min(corners[0], corners[2])), number(std::min(corners[1], corners[3])),
                                  number(std::max(corners[0], corners[2])), number(std::max(corners[1], corners[3])))
                             .arg(json.resolved(annotation.value(u"/F"_s)).toInt()));
        }
    }
    return lines;
}

std::optional<QpdfJson> qpdfJson(const QString &path)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--json=2"_s, u"--json-key=pages"_s, u"--json-key=qpdf"_s, path});
    if (!qpdf.waitForFinished(60000) || qpdf.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // Standard output alone is parsed, so warnings on the error channel cannot damage the JSON.
    // The exit code is not consulted: a file qpdf merely complains about still gives usable JSON,
    // and an empty result counts as failure.
    const QJsonObject root = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object();
    if (root.isEmpty())
        return std::nullopt;
    // The "qpdf" entry is an array whose second element holds the objects.
    return QpdfJson{root.value(u"pages"_s).toArray(), root.value(u"qpdf"_s).toArray().at(1).toObject()};
}

} // namespace

TEST(QbpdftoolAnnots, AgreesWithQpdfOnRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList files = {
        u"pdfcpu__pkg_samples_annotations_SquigglyAnnotation.pdf"_s,
        u"pdfcpu__pkg_samples_annotations_CaretAnnotation.pdf"_s,
        u"pdfjs__test_pdfs_annotation-square-circle.pdf"_s,
        u"pdfjs__test_pdfs_annotation-caret-ink.pdf"_s,
        u"pdfjs__test_pdfs_tracemonkey_with_annotations.pdf"_s,
        u"pdfjs__test_pdfs_multimedia_annotations.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_simple-acroform-states.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_czech.pdf"_s,
    };
    int compared = 0;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = TestCorpus::filePath(name);
        QFile file(path);
        // A sample that is not in the corpus is passed over; the count at the end makes sure that
        // at least one was compared.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto json = qpdfJson(path);
        if (!json)
            GTEST_SKIP() << "qpdf is not installed";
        const auto run = runQbpdftool({u"annots"_s, u"{in}"_s}, file.readAll());
        ASSERT_TRUE(run);
        ASSERT_EQ(run->exitCode, 0) << run->output.constData();
        const QStringList expected = expectedLines(*json);
        // Without this, two empty lists would agree and prove nothing.
        EXPECT_FALSE(expected.isEmpty());
        QStringList got = QString::fromUtf8(run->output).split(u'\n', Qt::SkipEmptyParts);
        // Annotation lines begin with a page number, so other lines of output are dropped before
        // comparing. Empty lines are already gone, which front() relies on.
        got.removeIf([](const QString &line) { return !line.front().isDigit(); });
        EXPECT_EQ(got, expected);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(QbpdftoolAnnots, OneLinePerAnnotationWithNormalisedRect)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    // Object 6 is the second page. The first page has no annotations and gives no line, and
    // numbering on page 2 begins at 1.
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [20 0 R 21 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Square /Rect [100 200 50 150] /F 4 >>");
    // Has neither /Type nor /F: the subtype alone gets it listed, and its flags are printed as 0.
    pdf.set(21, "<< /Subtype /Link /Rect [0 0 10.5 10] >>");
    const auto run = runQbpdftool({u"annots"_s, u"{in}"_s}, pdf.build());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0);
    EXPECT_EQ(run->output, "2 1 Square 50 150 100 200 4\n2 2 Link 0 0 10.5 10 0\n");
}
