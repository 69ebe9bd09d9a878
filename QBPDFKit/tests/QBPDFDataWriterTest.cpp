/*
 * Exercises the writers that receive PDF bytes: a plain one checked for its length, one that keeps
 * the bytes in memory and one that saves to a file. All take data through appendData() and report
 * the running total through length(). The file writer changes the target path when close() is
 * called, so the tests compare the path's contents before and after that call, or leave the call
 * out.
 */
#include "support/LogCapture.h"
#include "writer/QBPDFDataWriter.h"
#include "writer/QBPDFFileDataWriter.h"
#include "writer/QBPDFMutableDataWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {


} // namespace

TEST(QBPDFDataWriter, EverySinkCountsTheBytesAppended)
{
    std::shared_ptr<QBPDFDataWriter> counting = QBPDFDataWriter::dataWriter();
    std::shared_ptr<QBPDFMutableDataWriter> memory = QBPDFMutableDataWriter::dataWriter();
    // The cast gives both elements the same pointer type, which the braced list needs. The shared
    // pointers above keep ownership.
    for (QBPDFDataWriter *sink : {counting.get(), static_cast<QBPDFDataWriter *>(memory.get())}) {
        EXPECT_EQ(sink->length(), 0u);
        sink->appendData("%PDF-1.3\n");
        sink->appendData("");
        // The explicit size makes the trailing NUL count as data. The total is 9 + 0 + 8 = 17
        // bytes, so an empty append adds nothing.
        sink->appendData(QByteArray("1 0 obj\0", 8));
        EXPECT_EQ(sink->length(), 17u);
    }
    EXPECT_EQ(memory->data(), QByteArray("%PDF-1.3\n1 0 obj\0", 17));
    EXPECT_EQ(memory->length(), quint64(memory->data().size()));
}

TEST(QBPDFMutableDataWriter, DataIsTheBufferItself)
{
    auto memory = QBPDFMutableDataWriter::dataWriter();
    memory->appendData("/Contents <0000>");
    // data() hands out a reference, so the edit is seen by the next call. Offset 11 is the first
    // digit after "/Contents <", and four bytes replace four, which leaves the length unchanged.
    memory->data().replace(11, 4, "abcd");
    EXPECT_EQ(memory->data(), "/Contents <abcd>");
}

TEST(QBPDFFileDataWriter, ReplacesAnExistingFileOnlyWhenClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    writeFile(path, "the user's earlier file, longer than the new one");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read back instead of using the flags just set, because Qt can also report flags for the
    // current user.
    const QFileDevice::Permissions permissions = QFile::permissions(path);

    auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(sink);
    sink->appendData("%PDF-1.3\n");
    sink->appendData("%%EOF\n");
    EXPECT_EQ(sink->length(), 15u);
    // All 15 bytes have been appended, but the path still shows the earlier file.
    EXPECT_EQ(fileContents(path), "the user's earlier file, longer than the new one");
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(fileContents(path), "%PDF-1.3\n%%EOF\n");
    EXPECT_EQ(QFile::permissions(path), permissions);
    // A second close() reports failure, as the save is already finished.
    EXPECT_FALSE(sink->close());
}

TEST(QBPDFFileDataWriter, SaveThatStopsHalfWayLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    writeFile(path, "old");
    {
        // The writer is destroyed at the end of this block without close(), which must abandon the
        // save.
        auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(path));
        sink->appendData("%PDF-1.3\npartial");
    }
    EXPECT_EQ(fileContents(path), "old");
    // The folder listing proves that no temporary file is left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.pdf")});
}

TEST(QBPDFFileDataWriter, SymbolicLinkWritesItsTargetAndStays)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.pdf"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));

    auto sink = QBPDFFileDataWriter::dataWriterWithURL(QUrl::fromLocalFile(link));
    ASSERT_TRUE(sink);
    sink->appendData("new");
    EXPECT_TRUE(sink->close());
    // The new bytes must land in the target; replacing the path as given would have turned the
    // link into an ordinary file.
    EXPECT_EQ(fileContents(target), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
}

TEST(QBPDFFileDataWriter, UncreatableFileGivesNoSink)
{
    QTemporaryDir dir;
    const QUrl missingFolder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    const QUrl notAFile(QStringLiteral("https://example.invalid/out.pdf"));
    for (const QUrl &url : {missingFolder, notAFile}) {
        // A fresh capture for each address, so that the comparison sees just the one line logged
        // for it.
        LogCapture log;
        EXPECT_FALSE(QBPDFFileDataWriter::dataWriterWithURL(url));
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("failed to create file ") + url.path()});
    }
}
