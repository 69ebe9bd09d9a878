#include "model/ModelFixtures.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {


TEST(FolvexDocSignPadTest, WritesThePadsSignatureOrRefusesAnEmptyPad)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(u"ink.pdf"_s);
    const ToolRun run = folvexdoc({u"sign-pad"_s, u"-o"_s, out, u"--width"_s, u"5"_s, u"--color"_s,
                                                  u"0,0,1,1"_s, u"stroke"_s, u"10,10"_s, u"100,60"_s, u"200,20"_s,
                                                  u"dot"_s, u"300"_s, u"100"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"box 6.50 6.50 296.00 96.00\nstrokes 2\npicture no\n"_s);
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QBPDFDocument::initWithData(file.readAll())->pageAtIndex(0)->mediaBox(), QRectF(0, 0, 296, 96));

    const ToolRun twoFiles = folvexdoc({u"sign-pad"_s, u"-o"_s, folder.filePath(u"none.pdf"_s),
                                                       u"drop"_s, out, out});
    EXPECT_EQ(twoFiles.status, 1);
    EXPECT_EQ(twoFiles.out, u"box none\nstrokes 0\npicture no\n"_s);
    EXPECT_TRUE(twoFiles.err.contains(u"no signature"_s));
    EXPECT_FALSE(QFile::exists(folder.filePath(u"none.pdf"_s)));
}

} // namespace
