// The scripting interface on a private session bus, called the way other programs call it.
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/scripting/PrivateSessionBus.h"
#include "services/scripting/RunningProgram.h"

#include "model/document/RZPDFDocument.h"
#include "services/scripting/PageAdaptor.h"
#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptingService.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QImage>
#include <QRegularExpression>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Drives the scripting service over a real D-Bus daemon and checks what a client sees. The fixture
// puts the service on one bus connection and a client on another; a call goes out from a helper
// thread while the test thread runs the event loop that answers it. Object paths lead from the
// application to a document and on to its pages: open() returns the document's path, and tests
// append "/page/N", counted from 0. Results are checked through the replies, through m_documents
// in the same process, and by running pdfinfo, pdftotext and qpdf on saved files.
const QString kApplication = u"org.folvex.Application"_s;
const QString kDocument = u"org.folvex.Document"_s;
const QString kPage = u"org.folvex.Page"_s;

// Holds one bus, one service and one client for each test. A test may also reach past the bus into
// m_documents, because the service runs in this process; it does so on the test thread, between
// calls.
class ScriptingBusTest : public FolderTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp here, so the test body does not run but TearDown still
        // does, with m_service and m_client null.
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed: there is no private session bus to test on";
        // Qt keeps connections by name for the whole process, and connectToBus with a name already
        // in use returns the existing connection. Each test has a daemon of its own, so a reused
        // name could lead to an earlier test's bus. The first test gets "scripting-service-1" and
        // "scripting-client-1", the next one the same names with 2.
        static int connections = 0;
        m_serviceName = u"scripting-service-%1"_s.arg(++connections);
        m_clientName = u"scripting-client-%1"_s.arg(connections);
        m_service = std::make_unique<ScriptingService>(m_documents,
                                                       QDBusConnection::connectToBus(m_bus.address(), m_serviceName));
        // A fatal failure here keeps the test body from running, so tests can rely on the service
        // holding its bus name.
        ASSERT_TRUE(m_service->registerOnBus());
        // A second connection, so that calls and replies pass through the daemon as they would
        // between two programs.
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), m_clientName));
    }
    void TearDown() override
    {
        // The service and the client let go of their connections first. Qt closes a connection
        // only when its last QDBusConnection is gone, so disconnecting by name while they still
        // lived would leave it open.
        m_service.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(m_serviceName);
        QDBusConnection::disconnectFromBus(m_clientName);
    }

    // The call is made from a thread of its own while this one runs the service's event loop.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(ScriptingService::kServiceName, path, interface, method);
        message.setArguments(arguments);
        QDBusMessage reply;
        // Written by the client thread and read by the loop below, hence atomic. The reply itself
        // needs no lock: it is read only after join().
        std::atomic<bool> done = false;
        // The lambda captures locals by reference, so this function must not return before the
        // thread is joined.
        std::thread client([&] {
            // Blocks only the helper thread, for at most 60 seconds. A call that gets no answer in
            // that time yields an error reply, so the loop below still ends.
            reply = m_client->call(message, QDBus::Block, 60000);
            done = true;
        });
        // The service's objects live on this thread and answer from its event loop. Waiting in
        // join() straight away would leave the call unanswered until it timed out. The 5 limits a
        // round to about 5 ms, so `done` is looked at again soon.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        client.join();
        return reply;
    }
    QVariant property(const QString &path, const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // Set takes its value as a D-Bus variant, so it is wrapped in QDBusVariant; a bare value would
    // give the call another signature. The reply is returned unchecked, for callers that look at
    // the error themselves.
    QDBusMessage setProperty(const QString &path, const QString &interface, const QString &name, const QVariant &value)
    {
        return call(path, u"org.freedesktop.DBus.Properties"_s, u"Set"_s,
                    {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }
    // Returns the object path of the opened document. A refused file fails the test and gives an
    // empty path, so tests that expect a refusal send Open through call() instead.
    QString open(const QString &file, const QString &password = {})
    {
        const QDBusMessage reply = call(ScriptingService::kObjectPath, kApplication, u"Open"_s, {file, password});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
    int pageCount(const QString &document) { return property(document, kDocument, u"PageCount"_s).toInt(); }
    // Joins the D-Bus error name and message so that one string comparison covers both: the name
    // "org.folvex.Error" and a message starting "-50: " become "org.folvex.Error -50: ". A
    // successful reply gives "no error", which matches none of the expected error prefixes.
    static QString errorOf(const QDBusMessage &reply)
    {
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() + u" "_s + reply.errorMessage()
                                                          : u"no error"_s;
    }

    ScriptingService &service() { return *m_service; }

    // Declared before m_service, so it is destroyed after the service that was built on it.
    OpenedDocuments m_documents;
    PrivateSessionBus m_bus;

private:
    QString m_serviceName;
    QString m_clientName;
    std::unique_ptr<ScriptingService> m_service;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(ScriptingBusTest, openInsertSaveAndClose)
{
    const QString document
        = open(file(u"five.pdf"_s, ModelFixtures::pagesOfSizes(std::vector(5, std::pair(300.0, 400.0)))));
    ASSERT_TRUE(document.startsWith(u"/org/folvex/Folvex/document/"_s)) << qPrintable(document);
    EXPECT_EQ(pageCount(document), 5);
    const auto documents = qdbus_cast<QList<QDBusObjectPath>>(
        property(ScriptingService::kObjectPath, kApplication, u"Documents"_s).value<QDBusArgument>());
    EXPECT_EQ(documents, QList{QDBusObjectPath(document)});

    // The index counts from 0 and is sent as an unsigned integer. The new page becomes page/2, and
    // the former pages 2 to 4 move to 3 to 5.
    EXPECT_EQ(call(document, kDocument, u"InsertBlankPage"_s, {2u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(pageCount(document), 6);
    const QString blank = document + u"/page/2"_s;
    // The blank page is 612 by 792 and does not take the 300 by 400 of its neighbours.
    EXPECT_EQ(property(blank, kPage, u"Width"_s).toDouble(), 612);
    EXPECT_EQ(property(blank, kPage, u"Height"_s).toDouble(), 792);
    // The former last page, moved from index 4 to 5, is found under its new path with its own
    // width.
    EXPECT_EQ(property(document + u"/page/5"_s, kPage, u"Width"_s).toDouble(), 300);
    EXPECT_TRUE(
        qdbus_cast<QList<PageScripting::ObjectRecord>>(property(blank, kPage, u"Objects"_s).value<QDBusArgument>())
            .isEmpty());
    // Width and height differ so that a swap of the two would show in the object's record below.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path(u"blue.png"_s)));
    // The numbers are x, y, width and height. With 0 for both sizes the image keeps its own 20 by
    // 10, as the record read back below shows.
    EXPECT_EQ(errorOf(call(blank, kPage, u"InsertImage"_s, {path(u"blue.png"_s), 10.0, 20.0, 0.0, 0.0})),
              u"no error"_s);
    EXPECT_TRUE(errorOf(call(blank, kPage, u"InsertImage"_s, {path(u"five.pdf"_s) + u"x"_s, 0.0, 0.0, 0.0, 0.0}))
                    .startsWith(u"org.folvex.Error -50: "_s));
    const auto objects
        = qdbus_cast<QList<PageScripting::ObjectRecord>>(property(blank, kPage, u"Objects"_s).value<QDBusArgument>());
    // Still one object: the refused second InsertImage added nothing. The assertion also guards
    // the objects[0] accesses that follow.
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(std::tuple(objects[0].kind, objects[0].x, objects[0].y, objects[0].width, objects[0].height),
              std::tuple(u"RZPDFImprint"_s, 10.0, 20.0, 20.0, 10.0));
    ASSERT_TRUE(m_documents.documents().first()->autosaveActivity().timeOfLastAppleScriptPagesChange);

    // Unsaved changes keep it open.
    EXPECT_TRUE(errorOf(call(document, kDocument, u"Close"_s)).startsWith(u"org.folvex.Error -10000: "_s));
    // No page range is given, so the footer goes on all six pages, the inserted blank one
    // included; pdftotext counts "Draft" six times below.
    EXPECT_EQ(errorOf(call(document, kDocument, u"InsertFooter"_s, {QVariantMap{{u"CenterText"_s, u"Draft"_s}}})),
              u"no error"_s);
    const QString out = path(u"six.pdf"_s);
    EXPECT_EQ(errorOf(call(document, kDocument, u"Save"_s, {out, QString(), QString()})), u"no error"_s);
    // The line break in the expected text matters: without it, "6" would also match a count such
    // as 60.
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {out}).contains(u"Pages:           6\n"_s));
    EXPECT_EQ(toolOutput(u"pdftotext"_s, {out, u"-"_s}).count(u"Draft"_s), 6);
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    // The same Close that was refused above now succeeds, because Save has left no unsaved
    // changes.
    EXPECT_EQ(errorOf(call(document, kDocument, u"Close"_s)), u"no error"_s);
    EXPECT_TRUE(m_documents.documents().isEmpty());
    // The document's path leaves the bus with it, so a late call gets an error.
    EXPECT_EQ(call(document, kDocument, u"RemovePage"_s, {0u}).type(), QDBusMessage::ErrorMessage);
}

// A document opened by the program's own hand is on the bus with its pages before any script
// has asked for the list of documents.
TEST_F(ScriptingBusTest, aDocumentOpenedOutsideTheBusIsThereWithItsPages)
{
    ScriptingError error;
    ASSERT_TRUE(m_documents.open(file(u"two.pdf"_s, ModelFixtures::pages(2)), {}, &error));
    // The document was opened directly in m_documents, so the test asks the service to bring its
    // objects on the bus into line, and does so again after the close below.
    service().followDocuments();
    // The first document of a fresh service has number 1, while pages count from 0, so page/1 is
    // the second of the two pages.
    const QString page = u"/org/folvex/Folvex/document/1/page/1"_s;
    // Introspection names the interfaces found at a path, so finding kPage in it shows that the
    // page object is there before the Documents property was read.
    const QDBusMessage introspection = call(page, u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
    EXPECT_TRUE(introspection.arguments().value(0).toString().contains(kPage)) << qPrintable(errorOf(introspection));
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), 612);

    m_documents.close(m_documents.documents().first());
    service().followDocuments();
    EXPECT_EQ(call(page, kPage, u"SetRotation"_s, {90}).type(), QDBusMessage::ErrorMessage);
}

TEST_F(ScriptingBusTest, aSecondProgramLeavesTheNameToTheFirst)
{
    const QString name = u"scripting-second-service"_s;
    {
        // The inner scope destroys the second service before its connection is disconnected by
        // name.
        OpenedDocuments documents;
        ScriptingService second(documents, QDBusConnection::connectToBus(m_bus.address(), name));
        EXPECT_FALSE(second.registerOnBus());
    }
    QDBusConnection::disconnectFromBus(name);
    // The first service still answers under the name. A list of object paths arrives as a
    // QDBusArgument, whereas a failed read would give an invalid variant of another type.
    EXPECT_EQ(property(ScriptingService::kObjectPath, kApplication, u"Documents"_s).userType(),
              qMetaTypeId<QDBusArgument>());
}

TEST_F(ScriptingBusTest, searchAnswersTheCountAndRedactTheMatchesRedacted)
{
    const QString document = open(file(u"two.pdf"_s, ModelFixtures::pages(2)));
    const QDBusMessage found = call(document, kDocument, u"Search"_s, {u"FOLVEX"_s});
    ASSERT_EQ(found.type(), QDBusMessage::ReplyMessage) << qPrintable(found.errorMessage());
    EXPECT_EQ(found.arguments().value(0).toInt(), 2) << "the search ignores case";
    // Both flags are already down when the call returns: Search replies with its count after the
    // work is done.
    EXPECT_FALSE(property(document, kDocument, u"PerformingSearch"_s).toBool());
    EXPECT_FALSE(property(document, kDocument, u"PerformingRedaction"_s).toBool());

    // Redact is given no search term; it works on the matches of the Search before it, so the
    // order of the two calls matters.
    const QDBusMessage redacted = call(document, kDocument, u"Redact"_s, {true});
    ASSERT_EQ(redacted.type(), QDBusMessage::ReplyMessage) << qPrintable(redacted.errorMessage());
    EXPECT_EQ(redacted.arguments().value(0).toInt(), 2);
    EXPECT_EQ(m_documents.documents().first()->undoManager().undoActionName(), u"Redact"_s);
    // Repeating the search finds nothing, which shows that the text itself is gone and not merely
    // covered.
    EXPECT_EQ(call(document, kDocument, u"Search"_s, {u"folvex"_s}).arguments().value(0).toInt(), 0);
    EXPECT_EQ(call(document, kDocument, u"Search"_s, {QString()}).arguments().value(0).toInt(), 0);
}

TEST_F(ScriptingBusTest, badCallsAnswerErrorsAndChangeNothing)
{
    const QString document = open(file(u"two.pdf"_s, ModelFixtures::pages(2)));
    // The cases share one document, so each refusal must leave it as it was for the next. The
    // first case fails on its argument type, a string where an unsigned integer is declared, and
    // so gets D-Bus's own error. Index 2 for RemovePage is just out of range, as two pages have
    // indexes 0 and 1.
    struct Case
    {
        const char *method;
        QVariantList arguments;
        QString error; // the start of "name message"
    } cases[] = {
        {"InsertBlankPage", {u"2"_s}, u"org.freedesktop.DBus.Error.UnknownMethod"_s},
        {"InsertBlankPage", {3u}, u"org.folvex.Error -1719: "_s},
        {"RemovePage", {2u}, u"org.folvex.Error -1719: "_s},
        {"AppendPagesFrom",
         {QVariant::fromValue(QDBusObjectPath(u"/org/folvex/Folvex/document/999"_s))},
         u"org.folvex.Error -1728: "_s},
        {"SetPermissions", {QStringList{u"PDzz"_s}}, u"org.folvex.Error -50: "_s},
        {"SetOwnerPassword", {QString()}, u"org.folvex.Error -50: Owner password cannot be blank."_s},
        {"Save", {u"relative.pdf"_s, QString(), QString()}, u"org.folvex.Error -50: "_s},
        {"Save", {path(u"x.pdf"_s), u"P"_s, u"PDF?"_s}, u"org.folvex.Error -50: "_s},
        {"InsertFooter", {QVariantMap{{u"ToPage"_s, 3}}}, u"org.folvex.Error -50: "_s},
        {"InsertHeader",
         {QVariantMap{{u"PageSetupMargins"_s, QVariantMap{{u"PageSetupLeftMargin"_s, u"wide"_s}}}}},
         u"org.folvex.Error -50: "_s},
        {"StartOCR", {}, u"org.folvex.Error -1708: "_s},
    };
    for (const Case &c : cases) {
        const QString error = errorOf(call(document, kDocument, QString::fromLatin1(c.method), c.arguments));
        // Only the start is compared, so most cases fix the error number and leave the wording
        // free. The method name in the message tells which case failed.
        EXPECT_TRUE(error.startsWith(c.error)) << c.method << ": " << qPrintable(error);
    }
    EXPECT_EQ(pageCount(document), 2);
    EXPECT_FALSE(m_documents.documents().first()->isDocumentEdited());
    // The Save with an unknown encryption method must be refused before a file is created.
    EXPECT_FALSE(QFile::exists(path(u"x.pdf"_s)));
    EXPECT_EQ(call(document + u"/page/2"_s, kPage, u"Width"_s).type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(errorOf(call(document + u"/page/0"_s, kPage, u"RemoveObject"_s, {0u}))
                    .startsWith(u"org.folvex.Error -1719: "_s));
    EXPECT_TRUE(errorOf(call(document + u"/page/0"_s, kPage, u"StartOCR"_s)).startsWith(u"org.folvex.Error -1708: "_s));

    // A relative path is refused even though a two.pdf exists in the test's folder, and with the
    // same error number as an absolute path to a missing file.
    for (const QString &badPath : {u"two.pdf"_s, path(u"missing.pdf"_s)}) {
        const QDBusMessage reply = call(ScriptingService::kObjectPath, kApplication, u"Open"_s, {badPath, QString()});
        EXPECT_TRUE(errorOf(reply).startsWith(u"org.folvex.Error -50: "_s)) << qPrintable(errorOf(reply));
    }
}

TEST_F(ScriptingBusTest, permissionsAndPasswords)
{
    const QByteArray locked = ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC);
    // Opened with the user password only, which lets the document be read but not its permissions
    // be changed.
    const QString asUser = open(file(u"user.pdf"_s, locked), u"user"_s);
    EXPECT_EQ(errorOf(call(asUser, kDocument, u"SetPermissions"_s, {QStringList{u"PDfd"_s}})),
              u"org.folvex.Error -1723: Cannot set document permissions until owner password is provided."_s);
    // The same bytes under another file name, this time with a password that is neither of the
    // two.
    EXPECT_TRUE(errorOf(call(ScriptingService::kObjectPath, kApplication, u"Open"_s,
                             {file(u"other.pdf"_s, locked), u"wrong"_s}))
                    .startsWith(u"org.folvex.Error -10000: "_s));

    const QString plain = open(file(u"plain.pdf"_s, ModelFixtures::pages(1)));
    EXPECT_EQ(errorOf(call(plain, kDocument, u"SetOwnerPassword"_s, {QString()})),
              u"org.folvex.Error -50: Owner password cannot be blank."_s);
    EXPECT_EQ(property(plain, kDocument, u"Permissions"_s).toStringList().size(), 8);

    // Each pair is an encryption method and the text qpdf must show for the saved file. With
    // "PDF^" the file comes out unencrypted although a password is passed.
    for (const auto &[method, encryption] :
         {std::pair(u"PDF*"_s, u"R = 6"_s), std::pair(u"PDF^"_s, u"File is not encrypted"_s)}) {
        // Both rounds save to the same file, so the second also shows that an existing encrypted
        // file is replaced.
        const QString out = path(u"saved.pdf"_s);
        EXPECT_EQ(errorOf(call(plain, kDocument, u"Save"_s, {out, u"P"_s, method})), u"no error"_s);
        const QString shown = toolOutput(u"qpdf"_s, {u"--show-encryption"_s, u"--password=P"_s, out});
        EXPECT_TRUE(shown.contains(encryption)) << qPrintable(method + shown);
    }
}

TEST_F(ScriptingBusTest, pagesAnswerTheirTextSizeAndRotation)
{
    const QString text = file(u"text.pdf"_s, ModelFixtures::pages(3));
    const QString document = open(text);
    // The two extractors may break lines and space words differently, so only the other characters
    // are compared.
    const auto withoutSpace = [](QString value) { return value.remove(QRegularExpression(u"\\s"_s)); };
    EXPECT_EQ(withoutSpace(property(document, kDocument, u"PlainText"_s).toString()),
              withoutSpace(toolOutput(u"pdftotext"_s, {text, u"-"_s})));

    // The crop box differs from the media box in size and origin, so a page measured by the wrong
    // box would be noticed: 410 - 10 = 400 wide and 520 - 20 = 500 high, against 600 by 800.
    const QString cropped
        = file(u"cropped.pdf"_s,
               ModelFixtures::onePage("/MediaBox [0 0 600 800] /CropBox [10 20 410 520]", "0 0 1 rg 50 50 100 100 re f")
                   .build());
    const QString croppedDocument = open(cropped);
    const QString page = croppedDocument + u"/page/0"_s;
    const QRegularExpressionMatch crop
        = QRegularExpression(u"CropBox:\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)"_s)
              .match(toolOutput(u"pdfinfo"_s, {u"-box"_s, cropped}));
    // Without a match the captured strings would be empty and turn into zeros, making the
    // comparisons below meaningless.
    ASSERT_TRUE(crop.hasMatch());
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), crop.captured(3).toDouble() - crop.captured(1).toDouble());
    EXPECT_EQ(property(page, kPage, u"Height"_s).toDouble(), crop.captured(4).toDouble() - crop.captured(2).toDouble());

    EXPECT_TRUE(errorOf(call(page, kPage, u"SetRotation"_s, {45})).startsWith(u"org.folvex.Error -50: "_s));
    // The method refuses 45 with an error, but writing it to the property succeeds and changes
    // nothing: the width stays 400 on the next line.
    EXPECT_EQ(errorOf(setProperty(page, kPage, u"Rotation"_s, 45)), u"no error"_s);
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), 400);
    EXPECT_EQ(errorOf(setProperty(page, kPage, u"Rotation"_s, 90)), u"no error"_s);
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), 500);
    // The turn went into the content: the page stands at 0 again and turns on from there.
    EXPECT_EQ(property(page, kPage, u"Rotation"_s).toInt(), 0);
    // Each turn starts from the page as it now stands. From 500 wide, 90 more gives 400, and 270
    // after that gives 500 again.
    EXPECT_EQ(errorOf(call(page, kPage, u"SetRotation"_s, {90})), u"no error"_s);
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), 400);
    EXPECT_EQ(errorOf(call(page, kPage, u"SetRotation"_s, {270})), u"no error"_s);
    EXPECT_EQ(property(page, kPage, u"Width"_s).toDouble(), 500);
    const QString out = path(u"turned.pdf"_s);
    EXPECT_EQ(errorOf(call(croppedDocument, kDocument, u"Save"_s, {out, QString(), QString()})), u"no error"_s);
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {out}).contains(u"500 x 400 pts"_s))
        << qPrintable(toolOutput(u"pdfinfo"_s, {out}));
}

TEST_F(ScriptingBusTest, pagesDuplicateToAnotherDocumentUnderTheSourcesName)
{
    const QString source = open(file(u"chapter.pdf"_s, ModelFixtures::pages(3)));
    const QString target = open(file(u"book.pdf"_s, ModelFixtures::pages(2)));
    EXPECT_EQ(property(source, kDocument, u"Name"_s).toString(), u"chapter.pdf"_s);
    EXPECT_EQ(property(source, kDocument, u"Path"_s).toString(), path(u"chapter.pdf"_s));
    // CurrentPage and GoToPage count pages from 1, unlike the page paths and InsertBlankPage. With
    // three pages, 0 and 4 are refused below and 3 is accepted.
    EXPECT_EQ(property(source, kDocument, u"CurrentPage"_s).toUInt(), 1u);
    // A well-formed path with no document behind it. It gets -1728, while the source's own path as
    // the target gets -50.
    const QString closed = u"/org/folvex/Folvex/document/999"_s;
    struct Case
    {
        const char *method;
        QVariantList arguments;
        QString error;
    } refused[] = {
        {"GoToPage", {0u}, u"org.folvex.Error -1719: "_s},
        {"GoToPage", {4u}, u"org.folvex.Error -1719: "_s},
        {"DuplicatePagesTo", {QVariant::fromValue(QDBusObjectPath(source))}, u"org.folvex.Error -50: "_s},
        {"DuplicatePagesTo", {QVariant::fromValue(QDBusObjectPath(closed))}, u"org.folvex.Error -1728: "_s},
        {"SaveAs", {path(u"no-such-folder/out.pdf"_s)}, u"org.folvex.Error -50: "_s},
        {"SaveAs", {QString()}, u"org.folvex.Error -50: "_s},
    };
    for (const Case &c : refused)
        EXPECT_TRUE(errorOf(call(source, kDocument, QString::fromLatin1(c.method), c.arguments)).startsWith(c.error))
            << c.method;
    EXPECT_EQ(pageCount(source), 3);
    EXPECT_FALSE(m_documents.documents().first()->isDocumentEdited());
    EXPECT_EQ(errorOf(call(source, kDocument, u"GoToPage"_s, {3u})), u"no error"_s);

    EXPECT_EQ(errorOf(call(source, kDocument, u"DuplicatePagesTo"_s, {QVariant::fromValue(QDBusObjectPath(target))})),
              u"no error"_s);
    // The target grows from 2 to 5 pages, and the source keeps its 3 because the pages are copied,
    // not moved.
    EXPECT_EQ(pageCount(target), 5);
    EXPECT_EQ(pageCount(source), 3);
    EXPECT_GT(property(target + u"/page/4"_s, kPage, u"Width"_s).toDouble(), 0) << "the new pages are on the bus";
    const QString out = path(u"book-and-chapter.pdf"_s);
    EXPECT_EQ(errorOf(call(target, kDocument, u"SaveAs"_s, {out})), u"no error"_s);
    // SaveAs makes the new file the document's own, so Path follows it.
    EXPECT_EQ(property(target, kDocument, u"Path"_s).toString(), out);
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {out}).contains(u"Pages:           5\n"_s));
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QString outline = toolOutput(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, out});
    // The three copied pages get a single outline entry, titled with the source's file name
    // without ".pdf".
    EXPECT_EQ(outline.count(u"\"title\": \"chapter\""_s), 1) << qPrintable(outline);
}

} // namespace

// A second start with files hands them to the program that holds the name, and ends.
TEST_F(ScriptingBusTest, aSecondStartWithFilesHandsThemToTheRunningProgram)
{
    const QString name = u"scripting-second-start"_s;
    // A connection of its own plays the part of the second program, apart from the service's and
    // the client's.
    const QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), name);
    EXPECT_EQ(RunningProgram::handOver(bus, {}), std::nullopt) << "no files: the program starts";
    const QString good = file(u"handed.pdf"_s, ModelFixtures::pages(2));
    std::optional<int> status;
    std::atomic<bool> done = false;
    std::thread second([&] {
        status = RunningProgram::handOver(bus, {good, path(u"missing.pdf"_s)});
        done = true;
    });
    // As in call(), this thread must keep answering while handOver waits on the other one;
    // `status` is read only after join().
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    second.join();
    // One refused file is enough for status 1, yet the good file stays open, as the single
    // document below shows.
    EXPECT_EQ(status, 1) << "the missing file is refused, the other opened";
    const auto documents = qdbus_cast<QList<QDBusObjectPath>>(
        property(ScriptingService::kObjectPath, kApplication, u"Documents"_s).value<QDBusArgument>());
    EXPECT_EQ(documents.size(), 1);
    // TearDown disconnects only the fixture's own two names, so this one is dropped here.
    QDBusConnection::disconnectFromBus(name);
}
