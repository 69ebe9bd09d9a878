// Replace All the way the find window does it, against the search alone: a 20-page document of
// its own making with the word five times a page (100 matches), or a given file and word. The
// target is Replace All within twice the search, each page's content written once.
//
// Usage: replace-all-bench [FILE WORD]
// Prints "matches N", "search-ms S", "replace-all-ms R" (its own search included), "ratio R/S" and
// "pages-written P" (the pages holding matches: Replace All edits each as one content change).

#include "BenchPdf.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <set>

namespace {

QByteArray twentyPages()
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", {},
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    QByteArray kids;
    for (int page = 0; page < 20; ++page) {
        QByteArray content;
        for (int line = 0; line < 5; ++line)
            content += "BT /F1 12 Tf 72 " + QByteArray::number(700 - 20 * line) + " Td (Line " + QByteArray::number(line)
                       + " of page " + QByteArray::number(page) + " holds the word alpha in its middle) Tj ET\n";
        const int number = int(bodies.size()) + 1;
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + QByteArray::number(number + 1) + " 0 R >>");
        bodies.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += QByteArray::number(number) + " 0 R ";
    }
    bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 20 >>";
    return pdfOf(bodies);
}

std::shared_ptr<RZPDFDocument> open(const QString &path)
{
    const auto document = RZPDFDocument::create();
    return OpenPipeline(document).readFromURL(path).opened ? document : nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QTemporaryDir folder;
    if (arguments.isEmpty()) {
        QFile file(folder.filePath(QStringLiteral("twenty.pdf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(twentyPages()) < 0)
            return 1;
        arguments = {file.fileName(), QStringLiteral("alpha")};
    }
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: replace-all-bench [FILE WORD]\n");
        return 2;
    }
    double search = 1e12;
    double replace = 1e12;
    qsizetype matches = 0;
    qsizetype pages = 0;
    for (int run = 0; run < 3; ++run) {
        const auto document = open(arguments.first());
        if (!document) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(arguments.first()));
            return 1;
        }
        DocumentSearch finder(document);
        QElapsedTimer timer;
        timer.start();
        finder.start(arguments.at(1));
        finder.waitForFinished();
        search = std::min(search, timer.nsecsElapsed() / 1e6);
        matches = finder.count();
        std::set<qint64> edited;
        for (const SearchRecord &record : finder.records())
            edited.insert(record.page);
        pages = qsizetype(edited.size());

        // Replace All from a fresh search of a fresh document: it searches first, then edits.
        const auto fresh = open(arguments.first());
        DocumentSearch search2(fresh);
        timer.restart();
        search2.start(arguments.at(1));
        search2.waitForFinished();
        SearchActions(fresh, search2).replaceAll(QStringLiteral("omega"));
        search2.waitForFinished();
        replace = std::min(replace, timer.nsecsElapsed() / 1e6);
    }
    std::printf("matches %lld\nsearch-ms %.1f\nreplace-all-ms %.1f\nratio %.2f\npages-written %lld\n",
                static_cast<long long>(matches), search, replace, replace / search, static_cast<long long>(pages));
    return 0;
}
