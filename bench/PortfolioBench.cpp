// The portfolio window of a file: seconds from reading the file to the window shown with its
// icons laid out (bench/compare-portfolio runs it).
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/portfolio/PortfolioWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when the file doesn't open or is no portfolio, else 0;
// the time is only printed, never judged.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: portfolio-bench PORTFOLIO.pdf\n", stderr);
        return 2;
    }
    // A fresh temporary folder holds the preferences file, so settings from earlier runs don't
    // shape the window.
    QTemporaryDir config;
    UserDefaults defaults(config.filePath(QStringLiteral("prefs.conf")));
    QBPreferencesManager preferences(defaults);
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // Started after the application, preferences and renderer exist, so their setup stays out of
    // the figure.
    QElapsedTimer timer;
    timer.start();
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromURL(QString::fromLocal8Bit(argv[1])).opened || !document->isPortfolio()) {
        std::fputs("not a portfolio\n", stderr);
        return 1;
    }
    auto *window = new PortfolioWindow(document, renderer, preferences);
    window->show();
    // No event loop runs here; grabbing paints the view at once, pending layout included, before
    // the clock is read.
    window->currentView()->grab();
    std::printf("%.3f s\n", timer.nsecsElapsed() / 1e9);
    document->setDocumentEdited(false);
    window->close();
    return 0;
}
