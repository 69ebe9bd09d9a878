/*
 * Checks how AttachmentsModel lists a document's embedded files and writes them to disk. The first
 * test builds a PDF with awkward entries (a name with a path in it, no name, a stream that cannot
 * be decoded) and looks at the files, permissions and errors that extract() leaves. The second
 * compares the names and sizes printed by the folvexdoc tool with those of pdfdetach over real
 * files, and is skipped where the corpus or pdfdetach is absent.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "support/TestCorpus.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/AttachmentsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One page whose document embeds files (name, stream body) in its embedded-files tree; a
// stream given as "damaged" cannot be decoded.
QByteArray withEmbeddedFiles(const QList<std::pair<QByteArray, QByteArray>> &files)
{
    // Each file takes two objects from 20 on, the stream and then its file specification: the
    // first file is 20 and 21, the second 22 and 23. Names are written into literal strings
    // unescaped, so they must not hold a backslash or an unpaired parenthesis.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray names;
    quint32 next = 20;
    for (const auto &[name, bytes] : files) {
        if (bytes == "damaged")
            pdf.setStream(next, "/Type /EmbeddedFile /Filter /FlateDecode", "not deflated at all");
        else
            pdf.setStream(next, "/Type /EmbeddedFile", bytes);
        pdf.set(next + 1, "<< /Type /Filespec /F (" + name + ") /UF (" + name + ") /EF << /F " + QByteArray::number(next)
                              + " 0 R >> >>");
        names += "(" + name + ") " + QByteArray::number(next + 1) + " 0 R ";
        next += 2;
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + names + "] >> >> >>");
    return pdf.build();
}

} // namespace

TEST(AttachmentsModel, ExtractsUnderTheBaseNameOnlyNeverOverAFileNorExecutable)
{
    const auto document = ModelFixtures::opened(withEmbeddedFiles(
        {{"../../evil.sh", "#!/bin/sh\necho hi\n"}, {"", "unnamed"}, {"broken.txt", "damaged"}}));
    const AttachmentsModel model(document);
    ASSERT_EQ(model.rowCount(), 3);
    // The target folder lies inside another temporary one, so that a file written one level too
    // high shows up in the listing of the outer folder.
    QTemporaryDir outer;
    const QString folder = outer.filePath(u"in"_s);
    ASSERT_TRUE(QDir().mkpath(folder));

    const AttachmentsModel::Written evil = model.extract(0, folder);
    EXPECT_EQ(evil.path, QDir(folder).filePath(u"evil.sh"_s)) << qPrintable(evil.error);
    EXPECT_FALSE(QFileInfo(evil.path).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList{});
    EXPECT_TRUE(AttachmentsModel::isExecutable(model.typeOf(0)));
    // A second extraction does not write over the first.
    QFile(evil.path).open(QIODevice::WriteOnly | QIODevice::Truncate);
    EXPECT_TRUE(model.extract(0, folder).path.isEmpty());
    EXPECT_EQ(QFileInfo(evil.path).size(), 0);

    EXPECT_EQ(QFileInfo(model.extract(1, folder).path).fileName(), u"attachment"_s);
    // Bytes that cannot be decoded have no size to show, yet the entry keeps its row; extracting
    // it must give an error and leave no partial file.
    EXPECT_FALSE(model.entry(2).size);
    const AttachmentsModel::Written broken = model.extract(2, folder);
    EXPECT_TRUE(broken.path.isEmpty());
    EXPECT_FALSE(broken.error.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(u"broken.txt"_s)));

    // With true as third argument only the owner may read or write the file. Qt's User flags
    // describe whoever runs the test, not the file's mode, so they are masked out on both sides.
    const AttachmentsModel::Written secret = model.extract(1, outer.path(), true);
    EXPECT_EQ(QFileInfo(secret.path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner) & ~(QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(QFileInfo(secret.path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(AttachmentsModel, NamesAndSizesOfRealFilesArePdfdetachs)
{
    if (!TestCorpus::isAvailable())
        GTEST_SKIP() << TestCorpus::absenceMessage();
    if (!have(u"pdfdetach"_s))
        GTEST_SKIP() << "pdfdetach is not installed: attachments are not compared with an outside reader";
    int compared = 0;
    for (const QString &name : TestCorpus::folder().entryList({u"qpdf__*.pdf"_s, u"pdfminer__*.pdf"_s}, QDir::Files)) {
        const QString path = TestCorpus::filePath(name);
        const ToolRun listed = runProgram(u"pdfdetach"_s, {u"-list"_s, path});
        // The first line gives the count, not a file.
        QStringList theirs = listed.out.split(u'\n', Qt::SkipEmptyParts).mid(1);
        if (listed.status != 0 || theirs.isEmpty())
            continue;
        // Cuts after the first ": " only, so "1: a: b" gives the name "a: b".
        for (QString &line : theirs)
            line = line.section(u": "_s, 1);
        const ToolRun ours = folvexdoc({u"attachments"_s, path});
        if (ours.status != 0)
            continue; // locked: pdfdetach listed what the password would show
        ++compared;
        QTemporaryDir saved;
        runProgram(u"pdfdetach"_s, {u"-saveall"_s, u"-o"_s, saved.path(), path});
        const QStringList rows = ours.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(rows.size(), theirs.size()) << qPrintable(name);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList columns = rows[i].split(u'\t');
            EXPECT_EQ(columns[0], theirs[i]) << qPrintable(name);
            const QFileInfo file(QDir(saved.path()).filePath(theirs[i]));
            if (file.exists())
                EXPECT_EQ(columns[1].toLongLong(), file.size()) << qPrintable(name) << " " << qPrintable(theirs[i]);
        }
    }
    // Without this the test would pass even if every file had been skipped.
    EXPECT_GT(compared, 0);
}
