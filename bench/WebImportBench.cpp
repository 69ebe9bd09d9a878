// The web import of 20 local pages at depth 2 against a plain loop that loads each page and
// prints it with QWebEnginePage::printToPdf, one after another; and the import's peak memory.
// Run as root with QTWEBENGINE_DISABLE_SANDBOX=1.
#include "services/webimport/WebImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kPages = 20;

// Page 0 links to the other 19 pages and they link nowhere, so the whole site lies one link from
// its start. The hrefs are relative and resolve because all the files share one folder. The
// returned paths stay good only while `folder` lives, as it deletes its contents when destroyed.
QStringList writeSite(const QTemporaryDir &folder)
{
    QStringList pages;
    for (int index = 0; index < kPages; ++index)
        pages.append(folder.filePath(QStringLiteral("page%1.html").arg(index)));
    for (int index = 0; index < kPages; ++index) {
        QString body;
        for (int line = 0; line < 60; ++line)
            body += QStringLiteral("<p>Paragraph %1 of page %2, with some words to lay out.</p>").arg(line).arg(index);
        if (index == 0) {
            for (int link = 1; link < kPages; ++link)
                body += QStringLiteral("<a href='page%1.html'>page %1</a> ").arg(link);
        }
        QFile file(pages.at(index));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<html><head><title>Page %1</title></head><body>%2</body></html>").arg(index).arg(body).toUtf8());
    }
    return pages;
}

// Margins are in points, the default unit, so 36 is half an inch. Both contenders take this
// layout, which keeps their page breaking comparable.
QPageLayout letter()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36));
}

double plainLoop(const QStringList &pages)
{
    QWebEngineProfile profile;
    QElapsedTimer clock;
    clock.start();
    for (const QString &path : pages) {
        // Declared after the profile and so destroyed before it, as a page must not outlive its
        // profile.
        QWebEnginePage page(&profile);
        QEventLoop loop;
        // The handlers hold `page` and `loop` by reference, which works because exec() returns
        // only once the PDF callback quits the loop. The PDF bytes are dropped, so no disk writing
        // is timed.
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&] {
            page.printToPdf([&](const QByteArray &) { loop.quit(); }, letter());
        });
        page.load(QUrl::fromLocalFile(path));
        loop.exec();
    }
    return clock.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes effect only when set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    const QStringList pages = writeSite(folder);

    WebImportRequest request;
    request.first = QUrl::fromLocalFile(pages.first());
    request.options.levels = 2;
    request.layout = letter();
    QElapsedTimer clock;
    clock.start();
    const WebImportResult result = WebImport::run(request);
    const double import = clock.elapsed() / 1000.0;
    rusage usage{};
    // Read before the plain loop runs: ru_maxrss is a high-water mark that never falls, so the
    // loop's memory would otherwise count too. Linux gives it in kilobytes, so 524288 becomes 512
    // MB.
    getrusage(RUSAGE_SELF, &usage);
    const double peakMB = usage.ru_maxrss / 1024.0;
    const double plain = plainLoop(pages);
    std::printf("pages %lld parts, %s\n", static_cast<long long>(result.parts.size()),
                result.errorMessage.isEmpty() ? "ok" : qPrintable(result.errorMessage));
    std::printf("web import  %.2f s (target <= 10 s)\n", import);
    std::printf("plain loop  %.2f s; ratio %.2f (target <= 1.5)\n", plain, import / plain);
    std::printf("peak RSS of this process %.0f MB (target <= 1024 MB; the engine's page processes are apart)\n", peakMB);
    // Only an import error changes the exit status; a missed target shows in the printed figures
    // alone.
    return result.errorMessage.isEmpty() ? 0 : 1;
}
