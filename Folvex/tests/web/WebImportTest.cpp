/*
 * Tests web import by calling the page loader directly, by running the folvexdoc program as a
 * child process, and by driving the import panel through its widgets. WebSite writes the pages to
 * a temporary folder, from which tests reach them as local files or, once start() has succeeded,
 * over HTTP on 127.0.0.1. The PDFs are read back with pdftotext, qpdf and the link annotations,
 * while folvexdoc's "part", "outline" and "ignored" lines and the server's request counts show how
 * the crawl went. Tests that print a page first check that the web engine works here, and are
 * skipped with the reason if it does not.
 */
#include "WebSite.h"

#include "model/document/RZPDFDocument.h"
#include "model/webimport/WebImportAssembly.h"
#include "services/settings/QBPreferencesManager.h"
#include "platform/UserDefaults.h"
#include "services/webimport/WebPageLoader.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/webimport/WebImportPanel.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on. The do/while makes it a single
// statement that takes a semicolon.
#define SKIP_WITHOUT_WEB_ENGINE()                                                                                      \
    do {                                                                                                               \
        QString reason;                                                                                                \
        if (!webEngineWorks(&reason))                                                                                  \
            GTEST_SKIP() << qPrintable(reason);                                                                        \
    } while (false)

// The text of each page, as pdftotext reads it.
QStringList pageTexts(const QString &pdf)
{
    // The "-" sends the text to standard output, where pdftotext ends each page with a form feed.
    QStringList pages = runTool(u"pdftotext"_s, {pdf, u"-"_s}).out.split(u'\f');
    // Two pages arrive as "A\fB\f" and split into "A", "B" and an empty piece, which is dropped so
    // that the list size is the page count. A failed run has no output, splits into one empty
    // piece and so gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Trimming the text first keeps blank lines at the page end from counting: "a\nb\n\n" gives "b".
// Blank text gives an empty string.
QString lastLine(const QString &text)
{
    const QStringList lines = text.trimmed().split(u'\n');
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// "page N" for a link inside the document, else its address.
QStringList linksIn(const QString &pdf)
{
    QFile file(pdf);
    // An unreadable file gives the same empty list as a PDF without links, so callers have to
    // compare with links they expect.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto document = QBPDFDocument::initWithData(file.readAll());
    QStringList links;
    // Links come out page by page, and within a page in annotation order; the import test relies
    // on this when it takes the first six.
    for (const auto &page : document->pages()) {
        for (const auto &annotation : page->annotationImprints()) {
            // This check is what makes the static cast below valid.
            if (annotation->annotationType() != QBPDFAnnotationTypeLink)
                continue;
            const auto destination = std::static_pointer_cast<QBPDFAnnotationLink>(annotation)->destination();
            // indexForPage counts from 0 and the text from 1, so a link to the page at index 1
            // reads "page 2".
            links.append(destination->type() == QBPDFDestinationTypePage
                             ? u"page %1"_s.arg(document->indexForPage(destination->page()) + 1)
                             : destination->URL());
        }
    }
    return links;
}

QStringList linesStarting(const QString &out, const QString &word)
{
    QStringList found;
    for (const QString &line : out.split(u'\n')) {
        // The added space makes the whole first word match: "part" does not pick up a line that
        // starts with "parts".
        if (line.startsWith(word + u' '))
            found.append(line);
    }
    return found;
}

// Eight pages over three levels: the index, five pages in its folder, two below the first.
struct Site : WebSite
{
    // The expected counts in the tests follow from these links: two levels give 1 + 5 = 6 pages,
    // three levels add the two below p1 and give 8. A page added here changes those numbers.
    Site()
    {
        // p1.html is linked twice, the second time with a fragment, to show that one page is
        // imported once although two links lead to it. The mail address, the picture and the page
        // above the folder are links that the import has to leave out.
        write(u"site/index.html"_s, u"Home"_s,
              u"<p>Welcome home</p><a href='p1.html'>one</a> <a href='p2.html#part'>two</a> <a href='p3.html'>three</a> "
              "<a href='p4.html'>four</a> <a href='p5.html'>five</a> <a href='p1.html#again'>one again</a> "
              "<a href='mailto:someone@example.test'>mail</a> <a href='picture.png'>picture</a> "
              "<a href='../outside.html'>outside</a>"_s);
        // The link back to index.html closes a circle, which the crawl must not follow into a
        // second copy of the home page.
        write(u"site/p1.html"_s, u"Page One"_s,
              u"<a href='sub/q1.html'>q1</a> <a href='sub/q2.html'>q2</a> <a href='index.html'>home</a>"_s);
        for (int index = 2; index <= 5; ++index)
            write(u"site/p%1.html"_s.arg(index), u"Page %1"_s.arg(index), u"<p>Page %1 text</p>"_s.arg(index));
        write(u"site/sub/q1.html"_s, u"Q One"_s, u"<p>Deep one</p>"_s);
        write(u"site/sub/q2.html"_s, QString(), u"<p>Deep two</p>"_s);
        write(u"outside.html"_s, u"Outside"_s, u"<p>Out of the folder</p>"_s);
        // The picture is an empty file that does exist, and the server's counts later show whether
        // it was asked for.
        QFile picture(folder() + u"/site/picture.png"_s);
        picture.open(QIODevice::WriteOnly);
    }
};

TEST(WebPageLoader, PrintsAPageWithItsAddressAtEachPageFoot)
{
    SKIP_WITHOUT_WEB_ENGINE();
    WebSite site;
    QString body;
    // Letter is 792 points high, and the 36 point margins leave 720. 150 paragraphs would have
    // less than 5 points each on a single page, so the text must run over and more than one page
    // foot gets checked.
    for (int line = 0; line < 150; ++line)
        body += u"<p>Line %1 of a long page</p>"_s.arg(line);
    site.write(u"long.html"_s, u"Long Page"_s, body);
    site.write(u"untitled.html"_s, QString(), u"<p>No title here</p>"_s);
    WebPageLoader loader(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36)), true);
    // Turns the loader's callback into a plain return value: qWaitFor runs the event loop until
    // the callback sets done, or for 60 seconds. The separate flag is needed because a null
    // document is itself an answer, the one for a failed load.
    const auto load = [&](const QString &name) {
        std::shared_ptr<QBPDFDocument> result;
        bool done = false;
        loader.load(QUrl::fromLocalFile(site.folder() + u'/' + name), [&](const std::shared_ptr<QBPDFDocument> &pdf) {
            result = pdf;
            done = true;
        });
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a lambda
        // that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return result;
    };
    const auto printed = load(u"long.html"_s);
    ASSERT_TRUE(printed);
    ASSERT_GT(printed->pageCount(), 1u);
    const QVariantMap attributes = printed->documentAttributes();
    EXPECT_EQ(attributes.value(u"Title"_s).toString(), u"Long Page"_s);
    EXPECT_EQ(attributes.value(u"Creator"_s).toString(), u"FolvexHTMLConversion"_s);
    EXPECT_EQ(attributes.value(u"Producer"_s).toString(), u"Folvex"_s);
    // The subject is the plain file path, while the page foot checked below holds the full file
    // URL.
    EXPECT_EQ(attributes.value(u"Subject"_s).toString(), site.folder() + u"/long.html"_s);
    const QString file = site.folder() + u"/long.pdf"_s;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(printed->dataRepresentationForUpdatedDocument());
    // Closing flushes the data to disk before pdftotext opens the file by name.
    out.close();
    const QString address = QUrl::fromLocalFile(site.folder() + u"/long.html"_s).toString(QUrl::FullyEncoded);
    for (const QString &page : pageTexts(file))
        EXPECT_EQ(lastLine(page), address);
    // The same loader takes a second page once the first is done. A page without a title must
    // leave the Title attribute empty, with neither the file name nor the previous page's title in
    // it.
    const auto untitled = load(u"untitled.html"_s);
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->documentAttributes().value(u"Title"_s).toString(), QString());
}

TEST(WebPageLoader, APageThatCannotLoadFailsAfterOneRetry)
{
    SKIP_WITHOUT_WEB_ENGINE();
    WebPageLoader loader(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, {}), false);
    bool done = false;
    // Starts as a real document, so that the null check at the end can pass only if the callback
    // itself delivered null.
    std::shared_ptr<QBPDFDocument> result = std::make_shared<QBPDFDocument>();
    // Relies on nothing listening on this loopback port, so that the connection fails without any
    // outside network.
    loader.load(QUrl(u"http://127.0.0.1:9/nothing.html"_s), [&](const std::shared_ptr<QBPDFDocument> &pdf) {
        result = pdf;
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_FALSE(result);
}

TEST(WebImportCommand, ImportsTheSiteByDepthWithOutlineAndInternalLinks)
{
    SKIP_WITHOUT_WEB_ENGINE();
    Site site;
    // The server picks up its port here, so site.url() is of use only after this line.
    ASSERT_TRUE(site.start());
    const QString out = site.folder() + u"/two.pdf"_s;
    const QString first = site.url(u"site/index.html"_s).toString();
    const DocRun two = runFolvexdoc({u"web-import"_s, first, u"-o"_s, out, u"--levels"_s, u"2"_s, u"--scope"_s, u"0"_s});
    ASSERT_EQ(two.exitCode, 0) << qPrintable(two.err);
    QStringList parts;
    for (const QString &line : linesStarting(two.out, u"part"_s))
        parts.append(line.section(u' ', 2, 2).section(u'/', 4));
    // The order is that of the links on the index page, even though the pages load at the same
    // time and may finish in another order.
    EXPECT_EQ(parts, (QStringList{u"index.html"_s, u"p1.html"_s, u"p2.html"_s, u"p3.html"_s, u"p4.html"_s, u"p5.html"_s}));
    EXPECT_TRUE(two.out.contains(u"ignored mailto:someone@example.test"_s)) << qPrintable(two.out);
    EXPECT_TRUE(two.out.contains(u"ignored "_s + site.url(u"outside.html"_s).toString())) << qPrintable(two.out);
    const QStringList outline = linesStarting(two.out, u"outline"_s);
    ASSERT_EQ(outline.size(), 6) << qPrintable(two.out);
    // An outline line holds the level, the title and the page where the entry leads: Home is level
    // 1 on page 1, and Page One below it is level 2 on page 2.
    EXPECT_EQ(outline.first().toStdString(), "outline 1 Home 1");
    EXPECT_EQ(outline.at(1).toStdString(), "outline 2 Page One 2");
    // Links to imported pages, the one with a fragment too, lead inside; the rest stay web links.
    const QStringList links = linksIn(out);
    // The index is page 1 and p1 to p5 follow as pages 2 to 6. The sixth link is p1.html#again,
    // which leads to page 2 once more. The numbers hold because each web page here is short enough
    // for one PDF page.
    EXPECT_EQ(links.mid(0, 6), (QStringList{u"page 2"_s, u"page 3"_s, u"page 4"_s, u"page 5"_s, u"page 6"_s, u"page 2"_s}));
    EXPECT_TRUE(links.contains(u"mailto:someone@example.test"_s));
    EXPECT_TRUE(links.contains(site.url(u"outside.html"_s).toString()));
    EXPECT_TRUE(runTool(u"qpdf"_s, {u"--check"_s, out}).out.contains(u"No syntax or stream encoding errors"_s));
    // Every page ends with its address.
    const QStringList texts = pageTexts(out);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(lastLine(texts.first()), first);

    // Without --scope this time. The third level brings in q1 and q2 below p1, and the link from
    // p1 back to the index adds no ninth part.
    const DocRun three = runFolvexdoc({u"web-import"_s, first, u"-o"_s, site.folder() + u"/three.pdf"_s, u"--levels"_s,
                                       u"3"_s, u"--no-urls"_s});
    ASSERT_EQ(three.exitCode, 0) << qPrintable(three.err);
    EXPECT_EQ(linesStarting(three.out, u"part"_s).size(), 8);
    for (const QString &text : pageTexts(site.folder() + u"/three.pdf"_s))
        EXPECT_FALSE(lastLine(text).startsWith(u"http://"_s)) << qPrintable(text);

    // The same server answered both imports, so these figures cover the two runs together.
    const QJsonObject stats = site.stats();
    // At most four requests may run at once, and at least two must have done so, or the pages were
    // loaded one after another.
    EXPECT_LE(stats.value(u"most_at_once"_s).toInt(), 4);
    EXPECT_GE(stats.value(u"most_at_once"_s).toInt(), 2) << "loads overlap";
    const QJsonObject requests = stats.value(u"requests"_s).toObject();
    // Keys are paths and values are request counts. Two imports ran, so a count of 3 would mean
    // that one of them fetched the same page twice.
    for (auto it = requests.begin(); it != requests.end(); ++it)
        EXPECT_LE(it.value().toInt(), 2) << qPrintable(it.key()) << " fetched by two imports at most once each";
    // The picture link has to be ruled out without fetching it first.
    EXPECT_FALSE(requests.contains(u"/site/picture.png"_s));
}

TEST(WebImportCommand, PageLimitAndRemotePagesNeverPullInLocalFiles)
{
    SKIP_WITHOUT_WEB_ENGINE();
    Site site;
    QTemporaryDir local;
    QFile secret(local.filePath(u"secret.html"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<html><body>Confidential words</body></html>");
    secret.close();
    // The file lies in a folder of its own outside the served one, and a page that comes over HTTP
    // links to it by its file URL.
    const QString secretUrl = QUrl::fromLocalFile(secret.fileName()).toString();
    site.write(u"lure.html"_s, u"Lure"_s, u"<a href='%1'>local</a> <a href='site/p2.html'>page</a>"_s.arg(secretUrl));
    ASSERT_TRUE(site.start());

    const QString limited = site.folder() + u"/limited.pdf"_s;
    const DocRun run = runFolvexdoc({u"web-import"_s, site.url(u"site/index.html"_s).toString(), u"-o"_s, limited,
                                     u"--max-pages"_s, u"2"_s});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The pages of Site print on one PDF page each, so the number of PDF pages stands for the
    // number of web pages imported.
    const qsizetype pages = pageTexts(limited).size();
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 2);

    // A limit of zero is not read as "no limit": the run ends with an error and leaves no output
    // file behind.
    const DocRun nothing = runFolvexdoc({u"web-import"_s, site.url(u"site/index.html"_s).toString(), u"-o"_s,
                                         site.folder() + u"/none.pdf"_s, u"--max-pages"_s, u"0"_s});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.err.contains(u"No web page could be imported."_s)) << qPrintable(nothing.err);
    EXPECT_FALSE(QFile::exists(site.folder() + u"/none.pdf"_s));

    const QString lured = site.folder() + u"/lured.pdf"_s;
    const DocRun anywhere = runFolvexdoc({u"web-import"_s, site.url(u"lure.html"_s).toString(), u"-o"_s, lured,
                                          u"--scope"_s, u"2"_s});
    ASSERT_EQ(anywhere.exitCode, 0) << qPrintable(anywhere.err);
    EXPECT_TRUE(anywhere.out.contains(u"ignored "_s + secretUrl)) << qPrintable(anywhere.out);
    // Finding the text of p2.html proves that links on the lure page were followed. Without that,
    // the missing confidential words could just mean that nothing was followed.
    const QString text = pageTexts(lured).join(u'\n');
    EXPECT_TRUE(text.contains(u"Page 2 text"_s));
    EXPECT_FALSE(text.contains(u"Confidential"_s));
}

TEST(HtmlToPdfCommand, ConvertsALocalFileAndReportsAMissingOne)
{
    SKIP_WITHOUT_WEB_ENGINE();
    WebSite site;
    site.write(u"note.html"_s, u"Note"_s, u"<h1>Quarterly summary</h1><p>All figures agreed.</p>"_s);
    const QString out = site.folder() + u"/note.pdf"_s;
    const DocRun run = runFolvexdoc({u"html-to-pdf"_s, site.folder() + u"/note.html"_s, u"-o"_s, out});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.trimmed(), u"pages 1"_s);
    EXPECT_TRUE(runTool(u"qpdf"_s, {u"--check"_s, out}).out.contains(u"No syntax or stream encoding errors"_s));
    const QString text = pageTexts(out).join(u'\n');
    EXPECT_TRUE(text.contains(u"Quarterly summary"_s));
    // This command prints no address at the page foot, unlike web-import without --no-urls.
    EXPECT_FALSE(text.contains(u"file://"_s));

    const DocRun missing = runFolvexdoc({u"html-to-pdf"_s, site.folder() + u"/absent.html"_s, u"-o"_s, out});
    EXPECT_EQ(missing.exitCode, 1);

    // As root with the sandbox on, the engine would end the whole program: it is not started.
    if (geteuid() == 0) {
        // The test program's main() sets both variables for itself and so for its children. They
        // are taken out here to let folvexdoc start as it would for a user.
        QProcessEnvironment sandboxed = QProcessEnvironment::systemEnvironment();
        sandboxed.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
        sandboxed.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
        // The time limit is short because a refusal needs no page load. A run that hangs is killed
        // and reports -1, which the check for exit code 1 tells apart from a refusal.
        const DocRun refused = runFolvexdoc({u"html-to-pdf"_s, site.folder() + u"/note.html"_s, u"-o"_s, out}, 10000, sandboxed);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s)) << qPrintable(refused.err);
    }
}

TEST(WebImportPanel, CreateOpensTheImportAsAnUntitledWindow)
{
    SKIP_WITHOUT_WEB_ENGINE();
    WebSite site;
    site.write(u"index.html"_s, u"Front"_s, u"<p>Front page</p>"_s);
    QTemporaryDir folder;
    // Settings go to a file in the temporary folder. Locals are destroyed in reverse order, so the
    // opener and the preferences go before the defaults they were built on.
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    QBPreferencesManager preferences(defaults);
    DocumentOpener opener(preferences);
    QSignalSpy opened(&opener, &DocumentOpener::windowOpened);
    // The panel deletes itself when it is finished, hence the heap object, and the QPointer turns
    // null at that moment, which the end of the test waits for.
    QPointer<WebImportPanel> panel = new WebImportPanel(opener, defaults, WebImportSettings::points);
    panel->show();
    // Two addresses typed: the last one counts.
    const QString typed = u"see http://127.0.0.1:9/none.html or "_s
                          + QUrl::fromLocalFile(site.folder() + u"/index.html"_s).toString();
    panel->addressField()->setText(typed);
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    // Checked straight after the click, before the event loop runs again: the click only starts
    // the import and returns while the page is still loading.
    EXPECT_TRUE(panel->isImporting());
    EXPECT_EQ(panel->processedLabel()->text().toStdString(), "Processing 1 of 1 web pages.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    DocumentWindow *window = opener.windows().value(0);
    ASSERT_NE(window, nullptr);
    // An edited document without a file is what makes the window untitled.
    EXPECT_TRUE(window->document()->isDocumentEdited());
    EXPECT_TRUE(window->document()->fileURL().isEmpty());
    // The text is kept just as it was typed, not cut down to the address that was used.
    EXPECT_EQ(defaults.stringForKey(u"HTMLImportURL"_s), typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel; })) << "the panel goes once the document is open";
    window->closeWithoutAsking();
}

// Needs no web engine, since the text is refused before any page is loaded.
TEST(WebImportPanel, TextWithoutAnAddressIsRefusedAndThePanelStays)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.conf"_s));
    QBPreferencesManager preferences(defaults);
    DocumentOpener opener(preferences);
    QPointer<WebImportPanel> panel = new WebImportPanel(opener, defaults, WebImportSettings::points);
    panel->show();
    panel->addressField()->setText(u"nothing to see"_s);
    QString alert;
    // Must be queued before create(), which does not return while its message box is open. The
    // timer fires inside the box's own event loop, notes the text and closes the box. If no box
    // appears, alert stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            alert = box->text();
            box->accept();
        }
    });
    panel->create();
    EXPECT_EQ(alert, u"Invalid URL"_s);
    // Stops the test here if the panel is gone, because the lines below use it.
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isImporting());
    EXPECT_TRUE(panel->isVisible());
    // Cancel keeps what was typed, and the panel goes.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(defaults.stringForKey(u"HTMLImportURL"_s), u"nothing to see"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel; }));
}

} // namespace
