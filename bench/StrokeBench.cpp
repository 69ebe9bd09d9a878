// A free-hand scribble of 10,000 points smoothed and rendered again into its one-page PDF,
// against mutool drawing that PDF at 72 dpi, in one run. Target: at most 2 times mutool.
//
// Usage: stroke-bench [POINTS]   (10000 when not given)

#include "model/imprints/RZPDFScribbleImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// A wandering pen: small random steps, as a mouse reports them.
RZBezierPath scribble(int points)
{
    // The fixed seed gives the same path for the same point count, so timings from separate runs
    // describe the same work.
    QRandomGenerator random(47);
    RZBezierPath path;
    QPointF at(300, 400);
    path.moveTo(at);
    // Starts at 1 because moveTo() already placed the first point: 10000 points are one move and
    // 9999 lines.
    for (int i = 1; i < points; ++i) {
        // bounded(7.0) lies in [0, 7), so each axis moves by -3.5 up to just under 3.5. Nothing
        // clamps the position.
        at += QPointF(random.bounded(7.0) - 3.5, random.bounded(7.0) - 3.5);
        path.lineTo(at);
    }
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi() gives 0 for text that is no number; the floor of 2 still leaves one line segment to
    // smooth.
    const int points = argc > 1 ? std::max(2, atoi(argv[1])) : 10000;
    const RZBezierPath path = scribble(points);

    QElapsedTimer timer;
    timer.start();
    const auto stroke = RZPDFScribbleImprint::imprintWith(nullptr, nullptr);
    // doneInitialization() closes what this opens, and both fall inside the timed span, so work
    // done on closing counts too.
    stroke->setBeingInitialized(true);
    stroke->setBezierPaths({path});
    stroke->smoothPath();
    stroke->sizeToFit();
    stroke->doneInitialization();
    const double ours = timer.nsecsElapsed() / 1e6;
    const auto content = stroke->pdfImprint()->document();
    if (!content) {
        std::fprintf(stderr, "no content rendered\n");
        return 1;
    }

    QTemporaryDir folder;
    QFile out(folder.filePath(QStringLiteral("stroke.pdf")));
    out.open(QIODevice::WriteOnly);
    out.write(*content->dataRepresentation());
    out.close();
    // Restarted only after close(), which flushes QFile's buffer: mutool must find the whole PDF
    // on disk, and our writing is not charged to it.
    timer.restart();
    const int status = QProcess::execute(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"),
                                                                    QStringLiteral("-r"), QStringLiteral("72"),
                                                                    QStringLiteral("-o"), folder.filePath(QStringLiteral("out.png")),
                                                                    out.fileName()});
    const double peer = timer.nsecsElapsed() / 1e6;
    std::printf("smooth and render %d points: %.1f ms\n", points, ours);
    // execute() returns -2 when the program cannot start and -1 when it crashes, so this covers a
    // missing tool as well as a failed drawing.
    if (status != 0) {
        std::printf("mutool could not draw the result (or is missing): no ratio\n");
        return 0;
    }
    std::printf("mutool draw -r 72: %.1f ms\nratio: %.2f (target <= 2)\n", peer, ours / peer);
    return 0;
}
