// The running program driven from outside over its session bus with gdbus, as users' scripts
// drive it, and its output checked with pdfinfo and qpdf.
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/scripting/PrivateSessionBus.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Fixture that runs one instance of the program per test on a session bus of its own. SetUp starts
// it and waits until it answers, the helpers talk to it through gdbus, and TearDown ends it. Tests
// thus see only what an outside caller sees: exit status, printed reply and error text.
class FolvexOverBusTest : public FolderTest
{
protected:
    void SetUp() override
    {
        if (m_bus.address().isEmpty() || !have(u"gdbus"_s))
            GTEST_SKIP() << "dbus-daemon or gdbus is not installed: the program cannot be driven over a session bus";
        // The variable belongs to the whole test process, so its old value is kept for TearDown to
        // put back.
        m_previousAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // This has to come before the environment is copied below: the copy hands the private
        // address to the program, while gdbus, run with --session, finds the same bus through the
        // variable.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Settings and data go to a temporary folder, so the user's own files neither influence a
        // run nor are changed by it.
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.path());
        environment.insert(u"XDG_DATA_HOME"_s, m_home.path());
        m_folvex.setProcessEnvironment(environment);
        m_folvex.setChildProcessModifier(PrivateSessionBus::stopWithParent);
        // The virtual call is made here and not in a constructor, where a derived fixture's
        // override would not yet be reached.
        m_folvex.start(QStringLiteral(FOLVEX_EXECUTABLE), filesToOpen());
        ASSERT_TRUE(m_folvex.waitForStarted());
        // A started process is not yet on the bus, so Ping is repeated until it succeeds. The
        // pauses alone add up to 10 seconds (100 times 100 ms) before the test fails.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (gdbus(u"/org/folvex/Folvex"_s, u"org.freedesktop.DBus.Peer.Ping"_s).status == 0)
                return;
            QThread::msleep(100);
        }
        FAIL() << "folvex did not answer on the bus";
    }
    void TearDown() override
    {
        // A test may already have ended the program itself, in which case there is nothing to
        // stop. Otherwise it gets up to 20 seconds to finish after SIGTERM.
        if (m_folvex.state() != QProcess::NotRunning) {
            m_folvex.terminate();
            m_folvex.waitForFinished(20'000);
        }
        if (!m_bus.address().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    }

    // Calls one method on an object of the program. The arguments come last on the command line,
    // one list entry per D-Bus argument, written as gdbus reads values, for example "['PDfd']" for
    // an array of strings.
    ToolRun gdbus(const QString &object, const QString &method, const QStringList &arguments = {})
    {
        return runProgram(u"gdbus"_s,
                          QStringList{u"call"_s, u"--session"_s, u"--dest"_s, u"org.folvex.Folvex"_s,
                                      u"--object-path"_s, object, u"--method"_s, method}
                              + arguments);
    }
    // Returns the reply as gdbus prints it, without the final newline: a variant inside a
    // one-element tuple, so a page count of 5 reads "(<5>,)".
    QString get(const QString &object, const QString &interface, const QString &name)
    {
        return gdbus(object, u"org.freedesktop.DBus.Properties.Get"_s, {interface, name}).out.trimmed();
    }
    // Returns the object path of the opened document, taken from between the quotes of the printed
    // reply. If the output holds no such path the result is empty, which callers check before
    // going on.
    QString open(const QString &file, const QString &password = {})
    {
        const ToolRun run = gdbus(u"/org/folvex/Folvex"_s, u"org.folvex.Application.Open"_s, {file, password});
        return QRegularExpression(u"'(/org/folvex/Folvex/document/\\d+)'"_s).match(run.out).captured(1);
    }

    QProcess &folvex() { return m_folvex; }
    // What the program is started with.
    virtual QStringList filesToOpen() { return {}; }

private:
    // Declared first and therefore destroyed last: the bus and the home folder outlive the process
    // that uses them.
    PrivateSessionBus m_bus;
    QTemporaryDir m_home;
    QProcess m_folvex;
    QByteArray m_previousAddress;
};

TEST_F(FolvexOverBusTest, insertsABlankPageAndSaves)
{
    // Pages of 300 by 400 make the new page recognisable, since it comes out as 612 by 792.
    const QString document
        = open(file(u"five.pdf"_s, ModelFixtures::pagesOfSizes(std::vector(5, std::pair(300.0, 400.0)))));
    ASSERT_FALSE(document.isEmpty());
    EXPECT_EQ(get(document, u"org.folvex.Document"_s, u"PageCount"_s), u"(<5>,)"_s);
    // Positions count from 0, so the blank page becomes the third of six and is then read back as
    // page/2.
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.InsertBlankPage"_s, {u"2"_s}).status, 0);
    EXPECT_EQ(get(document, u"org.folvex.Document"_s, u"PageCount"_s), u"(<6>,)"_s);
    EXPECT_EQ(get(document + u"/page/2"_s, u"org.folvex.Page"_s, u"Width"_s), u"(<612.0>,)"_s);
    EXPECT_EQ(get(document + u"/page/2"_s, u"org.folvex.Page"_s, u"Height"_s), u"(<792.0>,)"_s);
    EXPECT_EQ(gdbus(u"/org/folvex/Folvex"_s, u"org.freedesktop.DBus.Properties.Get"_s,
                    {u"org.folvex.Application"_s, u"Documents"_s})
                  .out.trimmed(),
              u"(<[objectpath '%1']>,)"_s.arg(document));

    const QString out = path(u"six.pdf"_s);
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.Save"_s, {out, {}, {}}).status, 0);
    // The newline in the expected text ends the number, so a count such as 60 would not match.
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {out}).contains(u"Pages:           6\n"_s));
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    const QString encrypted = path(u"encrypted.pdf"_s);
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.Save"_s, {encrypted, u"P"_s, u"PDF*"_s}).status, 0);
    // Revision 6 of the standard PDF security handler is the one with 256-bit AES.
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=P"_s, encrypted}).contains(u"R = 6"_s));
}

// SIGTERM asks nothing about an unsaved edit: the program keeps it as autosave does (in place,
// by default) and ends.
TEST_F(FolvexOverBusTest, aSignalKeepsAnUnsavedEditAndEndsAtOnce)
{
    const QString pdf = file(u"three.pdf"_s, ModelFixtures::pages(3));
    const QString document = open(pdf);
    ASSERT_FALSE(document.isEmpty());
    ASSERT_EQ(gdbus(document, u"org.folvex.Document.InsertBlankPage"_s, {u"0"_s}).status, 0);
    folvex().terminate();
    ASSERT_TRUE(folvex().waitForFinished(10'000));
    // A process killed by the signal would report CrashExit, so this shows that the program
    // handled SIGTERM and left by itself.
    EXPECT_EQ(folvex().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(folvex().exitCode(), 0);
    // The opened file itself is examined, not a copy: three pages plus the inserted one.
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {pdf}).contains(u"Pages:           4\n"_s)) << qPrintable(toolOutput(u"pdfinfo"_s, {pdf}));
    EXPECT_TRUE(qpdfFindsNoErrors(pdf));
}

TEST_F(FolvexOverBusTest, refusalsArriveAsTheirMessages)
{
    const QByteArray locked = ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC);
    const QString asUser = open(file(u"locked.pdf"_s, locked), u"user"_s);
    ASSERT_FALSE(asUser.isEmpty());
    // The user password is enough to open the file but not to change its permissions. gdbus
    // reports the refusal on standard error with a failing status.
    const ToolRun permissions = gdbus(asUser, u"org.folvex.Document.SetPermissions"_s, {u"['PDfd']"_s});
    EXPECT_NE(permissions.status, 0);
    EXPECT_TRUE(permissions.err.contains(
        u"org.folvex.Error: -1723: Cannot set document permissions until owner password is provided."_s))
        << qPrintable(permissions.err);

    const QString plain = open(file(u"plain.pdf"_s, ModelFixtures::pages(1)));
    const ToolRun blank = gdbus(plain, u"org.folvex.Document.SetOwnerPassword"_s, {u""_s});
    EXPECT_TRUE(blank.err.contains(u"org.folvex.Error: -50: Owner password cannot be blank."_s))
        << qPrintable(blank.err);

    // A quarter turn rotates, 45 degrees is refused.
    const QString page = plain + u"/page/0"_s;
    EXPECT_TRUE(gdbus(page, u"org.folvex.Page.SetRotation"_s, {u"45"_s})
                    .err.contains(u"org.folvex.Error: -50: A page turns by multiples of 90 degrees only."_s));
    EXPECT_EQ(gdbus(page, u"org.folvex.Page.SetRotation"_s, {u"90"_s}).status, 0);
    const QString turned = path(u"turned.pdf"_s);
    // Only the accepted turn may show in the saved page, now 792 wide and 612 high.
    EXPECT_EQ(gdbus(plain, u"org.folvex.Document.Save"_s, {turned, {}, {}}).status, 0);
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {turned}).contains(u"792 x 612 pts"_s))
        << qPrintable(toolOutput(u"pdfinfo"_s, {turned}));
}

// The owner's password a script sets stays the owner's when the script saves with a user
// password, and the user's password opens the file with the permissions the script allowed.
TEST_F(FolvexOverBusTest, theOwnersPasswordAndPermissionsReachTheSavedFile)
{
    const QString document = open(file(u"plain.pdf"_s, ModelFixtures::pages(1)));
    ASSERT_FALSE(document.isEmpty());
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.SetOwnerPassword"_s, {u"own"_s}).status, 0);
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.SetPermissions"_s, {u"['PDfd']"_s}).status, 0);
    const QString out = path(u"protected.pdf"_s);
    EXPECT_EQ(gdbus(document, u"org.folvex.Document.Save"_s, {out, u"usr"_s, u"PDF*"_s}).status, 0);
    EXPECT_TRUE(toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=own"_s, out})
                    .contains(u"Supplied password is owner password"_s));
    const QString asUser = toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=usr"_s, out});
    EXPECT_TRUE(asUser.contains(u"Supplied password is user password"_s)) << qPrintable(asUser);
    // qpdf names each role the password fits, so the owner line must be absent too: a file whose
    // two passwords were equal would pass the check above.
    EXPECT_FALSE(asUser.contains(u"Supplied password is owner password"_s)) << qPrintable(asUser);
    EXPECT_TRUE(asUser.contains(u"modify anything: not allowed"_s)) << qPrintable(asUser);
}

class FolvexOpenedWithAFileTest : public FolvexOverBusTest
{
protected:
    // Called while SetUp starts the program, so the file is written just before it is passed on
    // the command line.
    QStringList filesToOpen() override { return {file(u"three.pdf"_s, ModelFixtures::pages(3))}; }
};

// A document opened from the command line is on the bus with its pages before any script
// has asked for the list of documents.
TEST_F(FolvexOpenedWithAFileTest, itsDocumentAndPagesAreOnTheBusAtOnce)
{
    const QString page = u"/org/folvex/Folvex/document/1/page/2"_s;
    ToolRun introspection;
    // SetUp stops waiting at the first Ping, which says nothing about the document being loaded,
    // hence a second wait. The interface name in the output decides, not the exit status.
    for (int attempt = 0; attempt < 100; ++attempt) {
        introspection = gdbus(page, u"org.freedesktop.DBus.Introspectable.Introspect"_s);
        if (introspection.out.contains(u"org.folvex.Page"_s))
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(introspection.out.contains(u"org.folvex.Page"_s)) << qPrintable(introspection.err);
}

} // namespace
