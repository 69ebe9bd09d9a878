/*
 * Attaches a file to a PDF with qbpdftool and reads it back with other programs, then extracts an
 * attachment whose name tries to climb out of the target folder. The attached bytes travel from
 * payload() through a file on disk and attached() into a new document, which qbpdftool, qpdf and
 * pdfdetach inspect in turn. The outside programs are optional: a check whose program gives no
 * result is left out.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every byte value, so that any filter or string mishandling shows.
QByteArray payload()
{
    QByteArray bytes;
    // Three rounds of 256 values make 768 bytes, zero bytes and line ends among them.
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    return bytes;
}

QByteArray attached(const QString &payloadPath)
{
    const auto result = runQbpdftool({u"attach"_qs, u"{in}"_qs, payloadPath, u"{out}"_qs, u"--description"_qs, u"bytes"_qs},
                                     PdfBuilder::withPages(1).build());
    // A failed expectation in a helper does not end the calling test, so a run without a result
    // returns empty bytes and the caller has to assert that they are not empty.
    EXPECT_TRUE(result && result->exitCode == 0) << (result ? result->output.constData() : "");
    return result ? result->outputFile : QByteArray();
}

}

TEST(QbpdftoolAttach, AttachedFileIsListedAndReturnedByteForByte)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"payload.bin"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(payload());
    // The tool opens this file by its path, so the bytes must have reached the disk first.
    file.close();
    const QByteArray output = attached(path);
    ASSERT_FALSE(output.isEmpty());

    const auto listed = runQbpdftool({u"attachments"_qs, u"{in}"_qs}, output);
    ASSERT_TRUE(listed);
    // The space before the name matters: the listing must show the bare file name, not the path it
    // was attached from.
    EXPECT_TRUE(listed->output.endsWith(" payload.bin\n")) << listed->output.constData();
    if (const auto check = runTool(u"qpdf"_qs, {u"--check"_qs, u"{in}"_qs}, output)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    if (const auto list = runTool(u"qpdf"_qs, {u"--list-attachments"_qs, u"{in}"_qs}, output)) {
        EXPECT_TRUE(list->output.contains("payload.bin")) << list->output.constData();
    }
    if (const auto shown = runTool(u"qpdf"_qs, {u"--show-attachment=payload.bin"_qs, u"{in}"_qs}, output)) {
        EXPECT_EQ(shown->output, payload());
    }
    if (const auto detach = runTool(u"pdfdetach"_qs, {u"-list"_qs, u"{in}"_qs}, output)) {
        EXPECT_TRUE(detach->output.contains("payload.bin")) << detach->output.constData();
    }
}

TEST(QbpdftoolAttach, ExtractionStaysInsideTheFolderAskedFor)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The climbing path stands both in the name tree and in the file specification, so it turns up
    // whichever of the two the tool takes the name from.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(../../escape.txt) 20 0 R] >> >> >>");
    pdf.set(20, "<< /Type /Filespec /F (../../escape.txt) /EF << /F 21 0 R >> >>");
    pdf.setStream(21, "", "escaped?");
    QTemporaryDir root;
    // Two levels deep to match the two steps up in the name: followed literally from a/b, it would
    // put escape.txt directly into the root folder.
    const QString folder = root.filePath(u"a/b"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto result = runQbpdftool({u"attachments"_qs, u"{in}"_qs, u"--extract"_qs, u"../../escape.txt"_qs, folder}, pdf.build());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0) << result->output.constData();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(u"escape.txt"_qs)));
    // Listing the root and then "a" shows that nothing was written on either level above the
    // target; each may hold just the folder made by mkpath().
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"a"_qs});
    EXPECT_EQ(QDir(root.filePath(u"a"_qs)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"b"_qs});
}
