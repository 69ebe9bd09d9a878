/*
 * Compares the outlines that the folvexdoc tool prints and writes with what qpdf reads from the
 * same files. Both outputs are brought into one list of Line values, depth first, so that they can
 * be compared item by item. One test adds bookmarks to a generated file and reads the result back;
 * the other runs through the corpus files that have outlines. Tests whose outside tool or corpus
 * is absent are skipped.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "support/TestCorpus.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The page is text, not a number, because "-" stands for an item that leads to no known page.
struct Line
{
    int level;
    QString page;
    QString title;
};

QString oneLineTitle(QString title)
{
    // Backslashes must be doubled first: done last, that step would also double the ones just
    // added, and a line break would end up as \\n instead of \n.
    return title.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s).replace(u'\t', u"\\t"_s);
}

// qpdf's outline tree, depth first: level from 1, the page from 1 ("-" when qpdf finds none).
std::vector<Line> qpdfOutline(const QString &path)
{
    const ToolRun run = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, path});
    std::vector<Line> lines;
    // A std::function, since a lambda held in auto could not call itself by name. An item without
    // kids gives an empty array, which ends the descent.
    const std::function<void(const QJsonArray &, int)> walk = [&](const QJsonArray &items, int level) {
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            const QJsonValue page = item.value(u"destpageposfrom1"_s);
            lines.push_back({level, page.isDouble() ? QString::number(page.toInt()) : u"-"_s,
                             oneLineTitle(item.value(u"title"_s).toString())});
            walk(item.value(u"kids"_s).toArray(), level + 1);
        }
    };
    walk(QJsonDocument::fromJson(run.out.toUtf8()).object().value(u"outlines"_s).toArray(), 1);
    return lines;
}

// The corpus files whose manifest lists an outline.
QStringList filesWithOutlines()
{
    QFile manifest(TestCorpus::filePath(u"manifest.tsv"_s));
    QStringList names;
    if (!manifest.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : manifest.readAll().split('\n')) {
        const QList<QByteArray> columns = line.split('\t');
        // The first column is the file name and the last a comma-separated list, matched by whole
        // entries. Asking for more than one column passes over blank lines.
        if (columns.size() > 1 && columns.last().split(',').contains("outlines"))
            names << QString::fromUtf8(columns.first());
    }
    return names;
}

std::vector<Line> ourOutline(const QString &path)
{
    const ToolRun run = folvexdoc({u"outline"_s, path});
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. An
    // item with an empty title still splits into three columns and is kept.
    EXPECT_EQ(run.status, 0) << qPrintable(path) << qPrintable(run.err);
    std::vector<Line> lines;
    for (const QString &text : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList columns = text.split(u'\t');
        if (columns.size() == 3)
            lines.push_back({columns[0].toInt(), columns[1], columns[2]});
    }
    return lines;
}

} // namespace

TEST(FolvexDocOutline, BookmarksAreAddedInPageOrderUnderMyBookmarks)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf is not installed: the written outline is not read back by an outside reader";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pages(10));
    const QString out = folder.filePath(u"out.pdf"_s);
    const ToolRun run = folvexdoc({u"bookmark"_s, in, u"--page"_s, u"9"_s, u"--page"_s, u"2"_s, u"--page"_s, u"5"_s,
                                   u"--page"_s, u"2"_s, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The results follow the order of the arguments, while the outline below is in page order.
    // Asking for page 2 again is reported as "exists" and is no failure: the exit status stays 0.
    EXPECT_EQ(run.out, u"added 9\nadded 2\nadded 5\nexists 2\n"_s);
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    const std::vector<Line> lines = qpdfOutline(out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].title, u"My Bookmarks"_s);
    for (size_t i = 1; i < 4; ++i) {
        const QString page = QStringList{u"2"_s, u"5"_s, u"9"_s}.at(qsizetype(i - 1));
        EXPECT_EQ(lines[i].level, 2);
        EXPECT_EQ(lines[i].page, page);
        EXPECT_EQ(lines[i].title, u"Page "_s + page);
    }
    // The item is stored in the file as "My Bookmarks", as qpdf showed above, but listed by the
    // tool as "Bookmarks"; it has no page of its own.
    EXPECT_EQ(folvexdoc({u"outline"_s, out}).out.section(u'\n', 0, 0), u"1\t-\tBookmarks"_s);
}

TEST(FolvexDocOutline, OutlinesOfRealFilesAreQpdfs)
{
    if (!TestCorpus::isAvailable())
        GTEST_SKIP() << TestCorpus::absenceMessage();
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf is not installed: outlines are not compared with an outside reader";
    int compared = 0;
    for (const QString &name : filesWithOutlines()) {
        const QString path = TestCorpus::filePath(name);
        const std::vector<Line> theirs = qpdfOutline(path);
        if (theirs.empty())
            continue;
        ++compared;
        const std::vector<Line> ours = ourOutline(path);
        // Must stop the test here, as the loop uses one index for both lists.
        ASSERT_EQ(ours.size(), theirs.size()) << qPrintable(name);
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].level, theirs[i].level) << qPrintable(name) << " item " << i;
            EXPECT_EQ(ours[i].title, theirs[i].title) << qPrintable(name) << " item " << i;
            // qpdf gives no page for a /Dest written as a dictionary holding /D; the outline
            // reader looks through it.
            if (theirs[i].page != u"-"_s)
                EXPECT_EQ(ours[i].page, theirs[i].page) << qPrintable(name) << " item " << i;
        }
    }
    EXPECT_GT(compared, 0);
}
