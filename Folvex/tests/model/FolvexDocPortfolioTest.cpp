/*
 * Builds PDF portfolios through the tool's chained sub-commands and lets qpdf read them back as an
 * independent judge. The fixture prepares a PDF, a text file and a PNG, and skips when qpdf is
 * missing. A test adds such files, works on folders or undoes steps within one command line, then
 * compares the printed listing, the attachment keys from qpdf or the files extracted. The
 * byte-size test at the end needs neither fixture nor files.
 */
#include "ModelFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocPortfolio : public FolderTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"qpdf"_s).isEmpty())
            GTEST_SKIP() << "qpdf is not installed: the portfolios written are not checked by an outside reader";
        pdf = file(u"a.pdf"_s, ModelFixtures::pages(1));
        text = file(u"b.txt"_s, "hello\n");
        picture = file(u"c.png"_s, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
    }

    static QStringList attachments(const QString &portfolio)
    {
        const ToolRun list = runProgram(u"qpdf"_s, {u"--list-attachments"_s, portfolio});
        QStringList keys;
        // A key line starts in the first column and reads like `<0>b.txt -> 12,0`; the part before
        // the arrow is kept. Indented lines hold details of the entry above and are dropped.
        for (const QString &line : list.out.split(u'\n'))
            if (!line.isEmpty() && !line.startsWith(u' '))
                keys.append(line.section(u" -> "_s, 0, 0));
        return keys;
    }

    QString pdf, text, picture;
};

} // namespace

TEST_F(FolvexDocPortfolio, AddedFilesAreWrittenAndUndoAndRedoReachTheFile)
{
    const QString out = path(u"P.pdf"_s);
    const ToolRun added = folvexdoc({u"portfolio"_s, u"--new"_s, u"-o"_s, out, u"add"_s, pdf, text, picture});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    const QStringList lines = added.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(added.out);
    EXPECT_EQ(lines[0], u"cwd /"_s);
    EXPECT_TRUE(lines[1].startsWith(u"/a.pdf\t"_s) && lines[1].endsWith(u"B"_s)) << qPrintable(lines[1]);
    // The five letters of hello and the newline make 6 bytes.
    EXPECT_EQ(lines[2], u"/b.txt\t6 B"_s);
    EXPECT_EQ(lines[3], u"/c.png\t%1 B"_s.arg(QFile(picture).size()));
    // The number in angle brackets is the ID of the folder that holds the file; 0 is the top
    // folder.
    EXPECT_EQ(attachments(out), (QStringList{u"<0>a.pdf"_s, u"<0>b.txt"_s, u"<0>c.png"_s}));
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);

    const QString undone = path(u"undone.pdf"_s);
    // Adding three files is one undo step: a single undo takes them all away and a single redo
    // brings all three back.
    ASSERT_EQ(folvexdoc({u"portfolio"_s, u"--new"_s, u"-o"_s, undone, u"add"_s, pdf, text, picture, u"undo"_s}).status, 0);
    EXPECT_TRUE(attachments(undone).isEmpty());
    const QString redone = path(u"redone.pdf"_s);
    ASSERT_EQ(folvexdoc({u"portfolio"_s, u"--new"_s, u"-o"_s, redone, u"add"_s, pdf, text, picture, u"undo"_s, u"redo"_s}).status, 0);
    EXPECT_EQ(attachments(redone).size(), 3);

    // A name the folder has, whatever its case, is refused.
    const QString upper = file(u"A.PDF"_s, ModelFixtures::pages(1));
    const ToolRun again = folvexdoc({u"portfolio"_s, out, u"add"_s, upper});
    // A skipped file does not fail the command.
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.startsWith(u"skipped A.PDF\ncwd /\n"_s)) << qPrintable(again.out);
}

TEST_F(FolvexDocPortfolio, FoldersComeBackWithTheirIdAndNamesAreMadeValid)
{
    const QString out = path(u"P.pdf"_s);
    // Each of the six steps prints the current folder when it is done: `/` after mkdir, `/X` after
    // cd and add, then `/` after cd, rm and undo. The listing follows, with the folder before its
    // file.
    const ToolRun run = folvexdoc({u"portfolio"_s, u"--new"_s, u"-o"_s, out, u"mkdir"_s, u"X"_s, u"cd"_s, u"X"_s, u"add"_s,
                                   pdf, u"cd"_s, u"/"_s, u"rm"_s, u"X"_s, u"undo"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith(u"cwd /\ncwd /X\ncwd /X\ncwd /\ncwd /\ncwd /\n/X/\n/X/a.pdf\t"_s)) << qPrintable(run.out);
    // The file's key names its folder by ID, so undoing the removal must restore the folder under
    // ID 1, or the file would belong to no folder.
    EXPECT_EQ(attachments(out), QStringList{u"<1>a.pdf"_s});
    const ToolRun json = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=qpdf"_s, out});
    EXPECT_TRUE(json.out.contains(u"\"/ID\": 1"_s)) << "the folder keeps its ID";

    const ToolRun renamed = folvexdoc({u"portfolio"_s, out, u"rename"_s, u"X"_s, u"a/b:c."_s});
    // Slash and colon become hyphens and the final dot is dropped, so `a/b:c.` turns into `a-b-c`.
    EXPECT_TRUE(renamed.out.contains(u"\n/a-b-c/\n"_s)) << qPrintable(renamed.out);
    // An unknown folder is a failed step and gives 1, while an unknown sub-command such as `fly`
    // is wrong usage and gives 2.
    EXPECT_EQ(folvexdoc({u"portfolio"_s, out, u"cd"_s, u"nowhere"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"portfolio"_s, out, u"fly"_s}).status, 2);
    EXPECT_EQ(folvexdoc({u"portfolio"_s, pdf, u"cd"_s, u"/"_s}).status, 1) << "a plain PDF is no portfolio";
}

TEST_F(FolvexDocPortfolio, StoredNamesNeverLeadOutOfTheChosenFolder)
{
    const QString portfolio = path(u"P.pdf"_s);
    ASSERT_EQ(folvexdoc({u"portfolio"_s, u"--new"_s, u"-o"_s, portfolio, u"add"_s, text}).status, 0);
    const QString unsafe = path(u"unsafe.pdf"_s);
    // qpdf stores the key and file name as given, so the portfolio really holds a name with `../`
    // steps in it.
    const ToolRun added = runProgram(u"qpdf"_s, {portfolio, u"--add-attachment"_s, text, u"--key=../../x.txt"_s,
                                                 u"--filename=../../x.txt"_s, u"--"_s, unsafe});
    ASSERT_EQ(added.status, 0) << qPrintable(added.err);
    QTemporaryDir top;
    // The target lies three levels down, so that following `../../x.txt` from it would end at
    // a/x.txt, still inside the temporary folder where the checks below can see it.
    const QString target = QDir(top.path()).filePath(u"a/b/DIR"_s);
    QDir().mkpath(target);
    const ToolRun run = folvexdoc({u"portfolio"_s, unsafe, u"extract"_s, u"*"_s, u"--to"_s, target});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(u"x.txt"_s))) << qPrintable(run.out);
    EXPECT_TRUE(QDir(top.path()).entryList({u"*.txt"_s}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(top.path()).filePath(u"a/x.txt"_s)));
    const ToolRun again = folvexdoc({u"portfolio"_s, unsafe, u"extract"_s, u"*"_s, u"--to"_s, target});
    EXPECT_TRUE(again.out.contains(u"kept x.txt\n"_s)) << "a file there already stays";
}

TEST(FolvexDocByteSize, PrintsTheSizeText)
{
    // Units are steps of 1000, with at most three decimals and no trailing zeros: 1234567 is 1.235
    // MB and 1500000000 is 1.5 GB. The last case is the largest unsigned 64-bit number, which a
    // signed type could not hold.
    const std::pair<QString, QString> cases[] = {
        {u"0"_s, u"Zero KB"_s},         {u"999"_s, u"999 B"_s},         {u"1000"_s, u"1 KB"_s},
        {u"1234567"_s, u"1.235 MB"_s},  {u"1500000000"_s, u"1.5 GB"_s},
        {u"18446744073709551615"_s, u"18.447 EB"_s},
    };
    for (const auto &[bytes, text] : cases) {
        const ToolRun run = folvexdoc({u"byte-size"_s, bytes});
        EXPECT_EQ(run.out, text + u'\n') << qPrintable(bytes);
    }
    EXPECT_EQ(folvexdoc({u"byte-size"_s, u"many"_s}).status, 2);
}
