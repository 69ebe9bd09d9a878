/*
 * Runs the protect, security, set-info and info commands of folvexdoc on a two-page PDF and lets
 * qpdf and pdfinfo, readers from outside the program, judge the files it writes. The fixture makes
 * the source file, a test writes its results beside it and then compares exit status, error text
 * and what the readers report. Where a password is set or changed, one that must fail is tried
 * too, because a file that opened with anything would pass the other checks.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds a letter outside ASCII on purpose, so the encoding of the password is tested along with
// the encryption.
const QString password = u"p\u00e4ssword"_s;

class FolvexDocSecurity : public FolderTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and googletest then leaves out the test body, so no test
        // runs with an empty m_plain.
        if (!have(u"qpdf"_s) || !have(u"pdfinfo"_s))
            GTEST_SKIP() << "qpdf and pdfinfo check the written files";
        m_plain = file(u"plain.pdf"_s, ModelFixtures::pages(2));
    }
    QString m_plain;
};

QString pdfinfoEntry(const QStringList &arguments, const QString &key)
{
    // With MultilineOption, ^ and $ match at each line of the output, not just at its ends. The
    // key goes into the pattern unescaped, so it must be free of regex characters. Without a match
    // captured(1) is empty, and a comparison with an expected value fails.
    const QRegularExpression line(u"^"_s + key + u":\\s*(.*)$"_s, QRegularExpression::MultilineOption);
    return line.match(toolOutput(u"pdfinfo"_s, arguments)).captured(1);
}

} // namespace

TEST_F(FolvexDocSecurity, ProtectWritesEachSchemeThatOpensWithItsPasswordOnly)
{
    // Pairs of the --scheme number and the revision qpdf must show as "R = ". The two don't rise
    // together: scheme 4 gives revision 3, while scheme 2 gives revision 4.
    const QList<std::pair<QString, QString>> schemes{{u"1"_s, u"2"_s}, {u"4"_s, u"3"_s}, {u"2"_s, u"4"_s},
                                                     {u"3"_s, u"5"_s}, {u"6"_s, u"6"_s}};
    for (const auto &[scheme, revision] : schemes) {
        const QString out = path(u"scheme"_s + scheme + u".pdf"_s);
        const ToolRun run = folvexdoc({u"protect"_s, m_plain, u"-o"_s, out, u"--scheme"_s, scheme, u"--password"_s, password});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        const QString shown = toolOutput(u"qpdf"_s, {u"--password="_s + password, u"--show-encryption"_s, out});
        EXPECT_TRUE(shown.contains(u"R = "_s + revision)) << qPrintable(scheme) << qPrintable(shown);
        EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--password="_s + password, u"--check"_s, out})
                        .contains(u"No syntax or stream encoding errors"_s))
            << qPrintable(scheme);
        // pdfinfo hands the revisions before AES-256 its UTF-8 bytes as they are: an ASCII
        // password shows that both of its passwords open the file.
        const QString ascii = path(u"ascii"_s + scheme + u".pdf"_s);
        ASSERT_EQ(folvexdoc({u"protect"_s, m_plain, u"-o"_s, ascii, u"--scheme"_s, scheme, u"--password"_s, u"secret"_s}).status, 0);
        // Only --password was given to protect, yet the same text must work both as user password
        // (-upw) and as owner password (-opw).
        EXPECT_EQ(pdfinfoEntry({u"-upw"_s, u"secret"_s, ascii}, u"Pages"_s), u"2"_s) << qPrintable(scheme);
        EXPECT_EQ(pdfinfoEntry({u"-opw"_s, u"secret"_s, ascii}, u"Pages"_s), u"2"_s) << qPrintable(scheme);
        EXPECT_NE(runProgram(u"qpdf"_s, {u"--password=wrong"_s, u"--check"_s, out}).status, 0) << qPrintable(scheme);
    }
}

TEST_F(FolvexDocSecurity, RefusedPasswordsWriteNothing)
{
    // The third case is wrong in both ways, with a password that scheme 2 refuses and a --verify
    // text that differs. It must report the mismatch, which fixes the order of the two checks.
    // Giving no password at all counts as a mismatch as well.
    const QList<std::pair<QStringList, QString>> cases{
        {{u"--password"_s, u"\u5bc6\u7801"_s}, u"Password Problem"_s},
        {{u"--password"_s, u"one"_s, u"--verify"_s, u"two"_s}, u"Password Mismatch"_s},
        {{u"--password"_s, u"\u5bc6\u7801"_s, u"--verify"_s, u"two"_s}, u"Password Mismatch"_s},
        {{}, u"Password Mismatch"_s},
    };
    for (const auto &[options, message] : cases) {
        const QString out = path(u"refused.pdf"_s);
        const ToolRun run = folvexdoc(QStringList{u"protect"_s, m_plain, u"-o"_s, out, u"--scheme"_s, u"2"_s} + options);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith(message)) << qPrintable(run.err);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(FolvexDocSecurity, AChangedPasswordLeavesTheOldOneNoRights)
{
    const QString first = path(u"a.pdf"_s), second = path(u"b.pdf"_s);
    ASSERT_EQ(folvexdoc({u"protect"_s, m_plain, u"-o"_s, first, u"--scheme"_s, u"2"_s, u"--password"_s, u"A"_s}).status, 0);
    // The first --password opens the source and the second one locks the result, so their order
    // matters. qpdf accepts a user or an owner password, so its failure with A shows that A was
    // left in neither role.
    const ToolRun changed = folvexdoc({u"protect"_s, first, u"-o"_s, second, u"--scheme"_s, u"2"_s, u"--password"_s, u"A"_s,
                                       u"--password"_s, u"B"_s});
    ASSERT_EQ(changed.status, 0) << qPrintable(changed.err);
    EXPECT_EQ(pdfinfoEntry({u"-upw"_s, u"B"_s, second}, u"Pages"_s), u"2"_s);
    EXPECT_NE(runProgram(u"qpdf"_s, {u"--password=A"_s, u"--check"_s, second}).status, 0);
}

TEST_F(FolvexDocSecurity, SecurityReadsThePresetAndSchemeProtectWrote)
{
    const QString out = path(u"preset.pdf"_s);
    ASSERT_EQ(folvexdoc({u"protect"_s, m_plain, u"-o"_s, out, u"--scheme"_s, u"3"_s, u"--owner"_s, u"boss"_s, u"--preset"_s,
                         u"2"_s})
                  .status,
              0);
    // No password is passed here: protect was given only --owner, so the file opens without one
    // and the rights of preset 2 apply.
    const ToolRun security = folvexdoc({u"security"_s, out});
    EXPECT_EQ(security.out, u"scheme 3\nprint yes\nprintHighResolution no\nmodifyContent no\nmodifyPages no\n"
                            "copyTextAndObjects no\nfillForms yes\nannotate yes\naccessibility yes\npreset 2\n"_s);
    // The output ends in a newline, so section -1 is the empty text after it and section -2 is the
    // last line.
    EXPECT_EQ(folvexdoc({u"security"_s, m_plain}).out.section(u'\n', -2, -2), u"preset 1"_s);
}

TEST_F(FolvexDocSecurity, SetInfoSavesThroughTheInformationRules)
{
    const QString out = path(u"titled.pdf"_s);
    const ToolRun run = folvexdoc({u"set-info"_s, m_plain, u"--title"_s, u"Caf\u00e9 \u2014 \u65e5\u672c"_s, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_EQ(pdfinfoEntry({out}, u"Title"_s), u"Caf\u00e9 \u2014 \u65e5\u672c"_s);
    EXPECT_EQ(pdfinfoEntry({out}, u"Producer"_s), u"Folvex"_s);
    const ToolRun info = folvexdoc({u"info"_s, out});
    EXPECT_TRUE(info.out.contains(u"Title\tCaf\u00e9 \u2014 \u65e5\u672c\n"_s)) << qPrintable(info.out);
    EXPECT_TRUE(info.out.contains(u"Pages\t2\n"_s));
    EXPECT_TRUE(QRegularExpression(u"ModDate\t\\d{4}-\\d\\d-\\d\\dT"_s).match(info.out).hasMatch()) << qPrintable(info.out);
}

TEST_F(FolvexDocSecurity, AwkwardInformationTextsReadBackUnchanged)
{
    // A tab and a control character, a very long text, and a character outside the 16-bit range
    // that QString holds as two units.
    const QList<QString> titles{u"tab\there\u0001bell"_s, QString(32768, u'\u00e9'), u"emoji \U0001F600 and \u65e5"_s};
    for (const QString &title : titles) {
        const QString out = path(u"awkward.pdf"_s);
        // The path is the same for each title; removing the file keeps an earlier result from
        // being read in place of a new one.
        QFile::remove(out);
        ASSERT_EQ(folvexdoc({u"set-info"_s, m_plain, u"--title"_s, title, u"-o"_s, out}).status, 0);
        EXPECT_TRUE(qpdfFindsNoErrors(out));
        const ToolRun info = folvexdoc({u"info"_s, out});
        EXPECT_TRUE(info.out.startsWith(u"Title\t"_s + title + u'\n')) << title.size();
    }
}
