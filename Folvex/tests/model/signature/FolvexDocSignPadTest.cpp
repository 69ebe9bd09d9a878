/*
 * Runs the folvexdoc command line tool and checks its exit status, its printed lines and the files
 * it leaves behind. One test draws ink on a pad and reads the written PDF back, the other creates
 * an identity in a store folder. Both also give input that must be refused, after which no file
 * may be left.
 */
#include "model/ModelFixtures.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QDir>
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
    // The line grows by half the width of 5 plus 1, so its corner at 10,10 moves to 6.5,6.5. The
    // dot at 300,100 grows by 2.5 alone and ends at 302.5,102.5, which makes the box 296 by 96.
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

TEST(FolvexDocSignPadTest, IdentityCreateKeepsOneFileOrNothing)
{
    QTemporaryDir folder;
    const auto noSessionBus = [] { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); };
    // The non-ASCII letter in the address is what gets refused; the one in the name further down
    // is accepted.
    const ToolRun refused = folvexdoc({u"identity-create"_s, u"--name"_s, u"Signer"_s, u"--email"_s,
                                       u"sïgner@example.org"_s, u"--store"_s, folder.path()},
                                      noSessionBus);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    const ToolRun made = folvexdoc({u"identity-create"_s, u"--name"_s, u"Tëst Signer"_s, u"--email"_s,
                                    u"signer@example.org"_s, u"--store"_s, folder.path()},
                                   noSessionBus);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    const QStringList lines = made.out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(u"created "_s));
    EXPECT_EQ(lines[1], u"file "_s + folder.filePath(lines[0].mid(8) + u".p12"_s));
    EXPECT_EQ(lines[2], u"-----BEGIN CERTIFICATE-----"_s);
    // Qt reports owner bits beside the user bits, so the mask drops them and keeps user, group and
    // others.
    EXPECT_EQ(QFile::permissions(lines[1].mid(5)) & 0x0777, QFile::ReadUser | QFile::WriteUser);
}

} // namespace
