/*
 * Drives qbpdftool as a user at a terminal would and checks what such a user sees: exit codes,
 * which channel a message goes to, how passwords are read, and what happens when a command writes
 * over its own input. Unlike a merged capture, the two channels are kept apart here, because
 * several tests require one of them to be empty or free of certain notes. writeFile() puts the
 * built documents into a temporary folder, and the helpers then start the tool with that path.
 */
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What one run left behind, with standard output and standard error held separately.
struct ToolOutput
{
    // From qbpdftool() this is -1 when the program crashed, so a crash cannot pass for one of the
    // tool's own codes 0, 1 and 2.
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the driver as a shell would: without a runtime folder, so that Qt's start-up note about
// it would show.
ToolOutput qbpdftool(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QBPDFTOOL_PATH), arguments);
    process.waitForFinished();
    return ToolOutput{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The driver run through the shell, so that a password argument can carry bytes that are not UTF-8.
ToolOutput qbpdftoolWithPasswordBytes(const QByteArray &octalEscapes, const QStringList &arguments)
{
    QProcess process;
    // printf turns octal escapes into raw bytes, which a QString argument could not carry
    // unchanged. After -c the first argument, the tool's path, becomes $0, and the rest become
    // "$@". Through exec the tool takes the shell's place, so the exit code and output read below
    // are the tool's own.
    const QString script = uR"sh(p="$(printf '%1')"; exec "$0" info --password "$p" "$@")sh"_s.arg(
        QString::fromLatin1(octalEscapes));
    process.start(u"/bin/sh"_s, QStringList{u"-c"_s, script, QStringLiteral(QBPDFTOOL_PATH)} + arguments);
    process.waitForFinished();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    // The file object closes when the function returns, so the bytes are on disk by the time a
    // caller hands the path to the tool.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return file.fileName();
}

} // namespace

TEST(QbpdftoolCommandLine, HelpVersionAndUsageErrorsGiveTheirExitCodes)
{
    QTemporaryDir dir;
    const QString pdf = writeFile(dir, u"one.pdf"_s, PdfBuilder::withPages(1).build());
    const QString missing = dir.filePath(u"missing.pdf"_s);
    // The two texts are matched differently. Standard output has to start with its text, so an
    // empty one accepts anything; standard error has to contain its text, but an empty one demands
    // that nothing was printed. Exit code 2 means the command line was wrong, 1 that the command
    // was understood but could not be carried out.
    const struct
    {
        QStringList arguments;
        int exitCode;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {{u"--help"_s}, 0, "usage: qbpdftool", ""},
        {{u"-h"_s}, 0, "usage: qbpdftool", ""},
        {{u"info"_s, u"--help"_s}, 0, "usage: info FILE", ""},
        {{u"--version"_s}, 0, "qbpdftool ", ""},
        {{}, 2, "", "usage error: no command given"},
        {{u"frobnicate"_s, pdf}, 2, "", "unknown command \"frobnicate\""},
        {{u"--frobnicate"_s, u"info"_s, pdf}, 2, "", "unknown option \"--frobnicate\""},
        {{u"info"_s, u"--frobnicate"_s, pdf}, 2, "", "unknown option \"--frobnicate\""},
        {{u"fill"_s, pdf, dir.filePath(u"out.pdf"_s), u"--frobnicate"_s, u"a=b"_s}, 2, "", "unknown option \"--frobnicate\""},
        {{u"info"_s, missing}, 1, "", "error: " + missing.toUtf8() + ": "},
        {{u"text"_s, pdf, u"--first=4"_s}, 1, "", "error: " + pdf.toUtf8() + ": the document has no page 4"},
        {{u"text"_s, pdf, u"--password"_s}, 2, "", "--password needs a value"},
        {{u"pages"_s, pdf}, 0, "1 4 0\n", ""},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.arguments.join(u' ').toStdString());
        const ToolOutput run = qbpdftool(entry.arguments);
        EXPECT_EQ(run.exitCode, entry.exitCode) << run.err.constData();
        EXPECT_TRUE(run.out.startsWith(entry.out)) << run.out.constData();
        if (entry.err.isEmpty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_TRUE(run.err.contains(entry.err)) << run.err.constData();
    }
}

TEST(QbpdftoolCommandLine, APasswordIsGivenEitherWayAndReadAsUtf8OrLatin1)
{
    QTemporaryDir dir;
    const QString plain = writeFile(dir, u"plain.pdf"_s, PdfBuilder::withPages(1).build());
    // Revision 3 keeps a password as Windows-1252 bytes: "é" is the byte E9, and the UTF-8 bytes
    // of "é" are what another program makes of the text "Ã©".
    for (const auto &[password, file] : {std::pair{u"\u00e9"_s, u"e9.pdf"_s}, std::pair{u"\u00c3\u00a9"_s, u"c3a9.pdf"_s}}) {
        // The text under test becomes the user password; the owner password is the same for both
        // files.
        const ToolOutput made = qbpdftool({u"encrypt"_s, plain, dir.filePath(file), u"--type"_s, u"4"_s, u"--user"_s, password,
                                    u"--owner"_s, u"owner"_s});
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    }
    const QString e9 = dir.filePath(u"e9.pdf"_s);
    const QString c3a9 = dir.filePath(u"c3a9.pdf"_s);
    // Both spellings of the option are tried with the owner password. The wrong password must
    // fail, or else the successes around it would say nothing.
    EXPECT_EQ(qbpdftool({u"info"_s, u"--password=owner"_s, e9}).exitCode, 0);
    EXPECT_EQ(qbpdftool({u"info"_s, u"--password"_s, u"owner"_s, e9}).exitCode, 0);
    EXPECT_EQ(qbpdftool({u"info"_s, u"--password"_s, u"wrong"_s, e9}).exitCode, 1);
    // "é" typed in a UTF-8 terminal opens both files.
    EXPECT_EQ(qbpdftool({u"info"_s, u"--password"_s, u"\u00e9"_s, e9}).exitCode, 0);
    EXPECT_EQ(qbpdftool({u"info"_s, u"--password"_s, u"\u00e9"_s, c3a9}).exitCode, 0);
    // The byte E9 alone, as a Latin-1 terminal sends "é", is no UTF-8.
    const ToolOutput latin1 = qbpdftoolWithPasswordBytes("\\351", {e9});
    // Octal 351 is 3 * 64 + 5 * 8 + 1 = 233, or E9 in hexadecimal.
    EXPECT_EQ(latin1.exitCode, 0) << latin1.err.constData();
}

TEST(QbpdftoolCommandLine, TextPrintsNoQtNotesAndNoGlyphNameLinesUnlessVerbose)
{
    SKIP_WITHOUT_CORPUS();
    const QString file = TestCorpus::filePath(u"pdfjs__test_pdfs_issue19634.pdf"_s);
    if (!QFile::exists(file))
        GTEST_SKIP() << "the corpus file is missing";
    const ToolOutput quiet = qbpdftool({u"text"_s, file});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.constData();
    EXPECT_FALSE(quiet.err.contains("XDG_RUNTIME_DIR")) << quiet.err.constData();
    EXPECT_FALSE(quiet.err.contains("glyph names")) << quiet.err.constData();
    // The same file with -v proves that it does give rise to glyph name lines, so their absence
    // above means they were held back. The extracted text must not change with the option.
    const ToolOutput verbose = qbpdftool({u"-v"_s, u"text"_s, file});
    EXPECT_TRUE(verbose.err.contains("not found among font glyph names")) << verbose.err.constData();
    EXPECT_EQ(verbose.out, quiet.out);
}

// Every writing command replaces its output only once the output is whole, so the output may
// be the input: the document still reads its file while the new one is made beside it.
TEST(QbpdftoolCommandLine, WritingCommandsMayWriteOverTheirInput)
{
    QTemporaryDir dir;
    std::vector<PdfBuilder::Page> pages(6);
    // One repeated line is 34 bytes, so 20000 of them add 680000 bytes to a page and about 4
    // million to the six pages. The size assertion below fails if the builder should ever make the
    // input small.
    for (PdfBuilder::Page &page : pages)
        page.content += "\n" + QByteArray("0.5 0 0 0.5 0 0 cm 1 0 0 1 3 3 cm\n").repeated(20000);
    const QString file = writeFile(dir, u"big.pdf"_s, PdfBuilder::withPages(pages).build());
    ASSERT_GT(QFileInfo(file).size(), 3'000'000);
    // The commands run in this order on the same file, so each reads what the one before it wrote.
    // Encryption comes last and uses empty passwords, which lets info open the result without a
    // password option.
    const QList<QStringList> commands = {
        {u"rewrite"_s, file, file},
        {u"compact"_s, file, file},
        {u"stamp"_s, file, file, u"--footer"_s, u"Folio"_s},
        {u"annotate"_s, file, file, u"--page"_s, u"2"_s, u"--kind"_s, u"square"_s, u"--rect"_s, u"10"_s, u"10"_s, u"60"_s, u"60"_s},
        {u"encrypt"_s, file, file, u"--type"_s, u"0"_s, u"--user"_s, u""_s, u"--owner"_s, u""_s},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.first().toStdString());
        const ToolOutput run = qbpdftool(command);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        // A new process reads the result: six pages and no repair mean that the file was replaced
        // as a whole and that its structure was read as written.
        const ToolOutput info = qbpdftool({u"info"_s, file});
        EXPECT_TRUE(info.out.contains("pages: 6\n")) << info.out.constData() << info.err.constData();
        EXPECT_TRUE(info.out.contains("repaired: no\n")) << info.out.constData();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"big.pdf"_s}) << "no temporary file left";
    }
    // A target that cannot be written fails and leaves nothing behind.
    const ToolOutput failed = qbpdftool({u"rewrite"_s, file, dir.filePath(u"missing/out.pdf"_s)});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith("error: ")) << failed.err.constData();
}
