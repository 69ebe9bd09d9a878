// Page objects against peer tools, in one run:
//  1. A hit test under the pointer over a page of 1,000 page objects, against pdftoppm drawing a
//     page showing the same 1,000 objects at 72 dpi. Target: at most 1 % of the drawing.
//  2. Rendering a moved picture again (its one-page PDF recomposed and opened), against qpdf
//     copying that one-page PDF. Target: at most 2 times qpdf.
//
// Usage: imprint-bench [OBJECTS]   (1000 when not given)

#include "model/imprints/RZCollector.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"

#include "ToolTiming.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchPdf.h"

namespace {

// A page drawing each box as a small form, the way saved page objects are drawn.
QByteArray pageOfBoxes(const QList<QRectF> &boxes)
{
    QByteArray content;
    QByteArray names;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QRectF &b = boxes[i];
        // The matrix only moves the origin, so each form can draw from 0 0: a first box at (100,
        // 50) gives "q 1 0 0 1 100 50 cm /B0 Do Q".
        content += "q 1 0 0 1 " + QByteArray::number(b.x()) + ' ' + QByteArray::number(b.y()) + " cm /B" +
                   QByteArray::number(i) + " Do Q\n";
        // Objects 1 to 4 are the catalog, page tree, page and content stream, so the form of box i
        // is object 5 + i. The loop that appends the forms has to keep the order of the boxes, or
        // the names point at the wrong forms.
        names += "/B" + QByteArray::number(i) + ' ' + QByteArray::number(5 + i) + " 0 R ";
    }
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << " + names +
                                 ">> >> /Contents 4 0 R >>",
                             "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    for (const QRectF &b : boxes) {
        const QByteArray drawing = "0.2 0.4 0.8 rg 0 0 " + QByteArray::number(b.width()) + ' ' +
                                   QByteArray::number(b.height()) + " re f";
        bodies.append("<< /Type /XObject /Subtype /Form /BBox [0 0 " + QByteArray::number(b.width()) + ' ' +
                      QByteArray::number(b.height()) + "] /Length " + QByteArray::number(drawing.size()) +
                      " >>\nstream\n" + drawing + "\nendstream");
    }
    return pdfOf(bodies);
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void hitTestAgainstDrawing(int count, const QTemporaryDir &folder)
{
    // A fixed seed gives the same boxes and points on every run of one build, so its timings can
    // be compared.
    QRandomGenerator random(46);
    QList<QRectF> boxes;
    std::vector<std::shared_ptr<RZPDFImprint>> objects;
    for (int i = 0; i < count; ++i) {
        // The limits keep each box on the 612 by 792 page: the furthest right edge is 559 + 47 =
        // 606 and the highest top edge 739 + 47 = 786.
        const QRectF box(random.bounded(560), random.bounded(740), 8 + random.bounded(40), 8 + random.bounded(40));
        boxes.append(box);
        // The object takes the same box as the drawn page. topLeft() is the corner with the
        // smaller x and y, which is also where pageOfBoxes moves the origin.
        auto engine = std::make_shared<QBPDFImprint>(nullptr, box.topLeft());
        engine->setSize(box.size());
        engine->setDictionary({});
        objects.push_back(RZPDFImprint::imprintWith(engine, nullptr));
    }
    const QString page = folder.filePath(QStringLiteral("boxes.pdf"));
    write(page, pageOfBoxes(boxes));
    // A negative result means the tool gave no timing; it is checked only after the hit test has
    // been timed and printed.
    const double drawMs = bestToolRun(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), page,
                                       folder.filePath(QStringLiteral("boxes"))},
                                      3);
    constexpr int kQuestions = 200;
    QElapsedTimer timer;
    timer.start();
    int hits = 0;
    for (int q = 0; q < kQuestions; ++q) {
        RZCollector collector(QPointF(random.bounded(612), random.bounded(792)), 1, 0);
        // All objects are asked for each point, with no stop at the first hit, so the time grows
        // with the number of objects.
        for (const auto &object : objects)
            object->geometry().addIfSelected(collector);
        hits += collector.top() != nullptr;
    }
    // This is the mean over 200 points and includes making each collector and its random point,
    // while the drawing time is the best of three runs.
    const double hitMs = timer.nsecsElapsed() / 1e6 / kQuestions;
    std::printf("hit test over %d objects: %.4f ms (%d of %d points hit something)\n", count, hitMs, hits, kQuestions);
    if (drawMs < 0) {
        std::printf("pdftoppm -r 72: not available, no ratio\n");
        return;
    }
    std::printf("pdftoppm -r 72 of the same page: %.2f ms\n", drawMs);
    // For example, 0.2 ms against a drawing of 40 ms is 0.005 and meets the target.
    std::printf("ratio hit test / drawing: %.4f (target <= 0.01: %s)\n", hitMs / drawMs,
                hitMs / drawMs <= 0.01 ? "met" : "missed");
}

void rerenderAgainstCopy(const QTemporaryDir &folder)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(7);
    // Red and green are smooth ramps, from 0 to 254 across and down, and blue is noise, which
    // keeps lossless compression from shrinking the picture to almost nothing. Format_RGB32 stores
    // one QRgb per pixel, which the cast relies on.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / image.width(), (y * 255) / image.height(), int(random.bounded(256)));
    }
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), nullptr);
    // The points lie 400 by 300 apart, the same 4:3 shape as the 1600 by 1200 image.
    picture->geometry().setRectControlPointsOrigin(QPointF(10, 10), QPointF(410, 310), 0);
    const QString onePage = folder.filePath(QStringLiteral("picture.pdf"));
    // Written before the moves, so qpdf copies the PDF of the picture at its first position.
    write(onePage, picture->content().imageData());
    const double copyMs = bestToolRun(QStringLiteral("qpdf"), {onePage, folder.filePath(QStringLiteral("copy.pdf"))}, 5);

    constexpr int kMoves = 20;
    double best = 1e12;
    for (int i = 0; i < kMoves; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Only this call is timed, so the result covers the work it does before returning. The x
        // offset alternates between 5.5 and -5.5 and is back at its start after the 20 moves,
        // while y ends 60 higher.
        picture->geometry().transform(QTransform::fromTranslate(i % 2 ? -5.5 : 5.5, 3));
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    std::printf("re-render of a moved %dx%d picture (%lld bytes): %.2f ms\n", image.width(), image.height(),
                qlonglong(picture->content().imageData().size()), best);
    if (copyMs < 0) {
        std::printf("qpdf: not available, no ratio\n");
        return;
    }
    std::printf("qpdf copying its one-page PDF: %.2f ms\n", copyMs);
    std::printf("ratio re-render / qpdf: %.3f (target <= 2: %s)\n", best / copyMs, best / copyMs <= 2 ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, which becomes one object here.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir folder;
    hitTestAgainstDrawing(count, folder);
    rerenderAgainstCopy(folder);
    // Missed targets show only in the printed text; the exit status stays 0.
    return 0;
}
