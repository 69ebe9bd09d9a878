// A program outside the engine's build, built against an installed engine: it prints the page
// count and page 1's text of the file it is given and, given a second path, saves the document
// there. It runs under a plain QCoreApplication, or with none (--no-application).
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    std::optional<QCoreApplication> application;
    if (!arguments.removeAll(QStringLiteral("--no-application")))
        application.emplace(argc, argv);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: outside [--no-application] FILE.pdf [SAVED.pdf]\n");
        return 2;
    }

    QString error;
    const auto document = QBPDFDocument::initWithURL(arguments[0], {}, &error);
    if (!document) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("pages: %llu\n", static_cast<unsigned long long>(document->pageCount()));
    const auto page = document->pageAtIndex(0);
    std::printf("text: %s\n", qPrintable(page->pageString().trimmed()));
    if (arguments.size() > 1 && !document->writeToURL(arguments[1], &error)) {
        std::fprintf(stderr, "cannot save: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
