/*
 * Compares the tool's outline listing with what qpdf reports for the same real files. qpdf's JSON
 * is flattened into the tool's line format, the tool is run on the same path, and the two texts
 * must agree byte for byte. Without the corpus or qpdf the test is skipped.
 */
#include "support/TestCorpus.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Standard output of a program; nothing when it cannot be run or fails.
std::optional<QByteArray> standardOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start or runs past 60 seconds fails the first condition, a crash the
    // second. Any exit code but 0 also gives nothing, so a warning that qpdf reports through its
    // exit code fails the caller's assertion.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// qpdf's outline items as "DEPTH PAGE TITLE" lines, depth first.
void appendQpdfItems(const QJsonArray &items, int depth, QByteArray &lines)
{
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QJsonValue page = item.value(u"destpageposfrom1"_qs);
        // A page that is not a number is written as "-". An item "A" on page 3 with a child "B"
        // leading nowhere gives "0 3 A" and then "1 - B".
        lines += QByteArray::number(depth) + ' ' + (page.isDouble() ? QByteArray::number(page.toInt()) : QByteArray("-"))
                 + ' ' + item.value(u"title"_qs).toString().toUtf8() + '\n';
        appendQpdfItems(item.value(u"kids"_qs).toArray(), depth + 1, lines);
    }
}

}

// Real files with outlines of a few levels, named destinations, actions and items leading nowhere.
TEST(QbpdftoolOutline, MatchesQpdfOnRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    if (QStandardPaths::findExecutable(u"qpdf"_qs).isEmpty())
        GTEST_SKIP() << "qpdf is missing";
    const QDir corpus = TestCorpus::folder();
    const QStringList files = {
        u"pdfcpu__pkg_samples_stamp_mixed_AlternatingPageNumbersViaWatermarkMap.pdf"_qs,
        u"pdfjs__test_pdfs_freeculture.pdf"_qs,
        u"pdfjs__test_pdfs_file_pdfjs_test.pdf"_qs,
        u"pdfjs__test_pdfs_issue5481.pdf"_qs,
        u"pdfcpu__pkg_testdata_xdp_2.0.pdf"_qs,
        u"qpdf__qpdf_qtest_qpdf_good18.pdf"_qs,
    };
    for (const QString &name : files) {
        const QString path = corpus.filePath(name);
        // The corpus need not hold every listed file.
        if (!QFile::exists(path))
            continue;
        const auto json = standardOutput(u"qpdf"_qs, {u"--json"_qs, u"--json-key=outlines"_qs, path});
        ASSERT_TRUE(json) << name.toStdString();
        QByteArray expected;
        appendQpdfItems(QJsonDocument::fromJson(*json).object().value(u"outlines"_qs).toArray(), 0, expected);
        const auto ours = standardOutput(QStringLiteral(QBPDFTOOL_PATH), {u"outline"_qs, path});
        ASSERT_TRUE(ours) << name.toStdString();
        EXPECT_EQ(*ours, expected) << name.toStdString();
    }
}
