// The signature pad, offscreen, and identity creation:
// - a pointer move while writing, handled and drawn (target: median at most 0.2 ms), and the
//   largest area it redraws (target: at most 2 (w + 2)² pixels for ink of width w);
// - the signature PDF of 2,000 points against QPdfWriter stroking the same path (target: at
//   most 1.2 times);
// - a self-signed identity made by the engine against `openssl req -x509 -newkey rsa:2048
//   -nodes -days 730` (target: median of five at most 1.5 times).
//
// Usage: signature-bench
// Exit status 1 when a target is missed.

#include "ToolTiming.h"

#include "ui/signature/SignaturePad.h"

#include <QBPDFKit/signatures/IdentityStore.h>
#include <QBPDFKit/signatures/MemoryPasswordStore.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kWidth = 3;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A hand's wave back and forth across the pad, 2.5 points a move along.
QPointF wavePoint(int i)
{
    const double along = std::fmod(i * 2.5, 760);
    return {10 + (along < 380 ? along : 760 - along), 75 + 40 * std::sin(i / 30.0)};
}

void move(QWidget &pad, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, pad.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pad, &event);
}

bool pointerMoves()
{
    SignaturePad pad;
    pad.ink().setStrokeWidth(kWidth);
    pad.show();
    QApplication::processEvents();
    move(pad, QEvent::MouseButtonPress, wavePoint(0));
    std::vector<double> times;
    for (int i = 1; i < 2000; ++i) {
        QElapsedTimer timer;
        timer.start();
        move(pad, QEvent::MouseMove, wavePoint(i));
        // Draws what the move asked to be drawn again.
        QApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    move(pad, QEvent::MouseButtonRelease, wavePoint(2000));

    // The area each move asks to redraw, from the same ink.
    InkModel ink({400, 150});
    ink.setStrokeWidth(kWidth);
    ink.addPoint(InkModel::Phase::begin, wavePoint(0));
    double largest = 0;
    for (int i = 1; i < 2000; ++i) {
        const QRectF dirty = ink.addPoint(InkModel::Phase::move, wavePoint(i));
        largest = std::max(largest, dirty.width() * dirty.height());
    }
    const double allowed = 2 * (kWidth + 2) * (kWidth + 2);
    std::printf("pointer move: median %.3f ms (target <= 0.2), largest redraw %.0f px (target <= %.0f)\n",
                median(times), largest, allowed);
    return median(times) <= 0.2 && largest <= allowed;
}

bool signatureData()
{
    InkModel ink({400, 150});
    ink.setStrokeWidth(kWidth);
    ink.addPoint(InkModel::Phase::begin, wavePoint(0));
    QPainterPath path(wavePoint(0));
    for (int i = 1; i < 2000; ++i) {
        ink.addPoint(i == 1999 ? InkModel::Phase::end : InkModel::Phase::move, wavePoint(i));
        path.lineTo(wavePoint(i));
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray pdf = ink.signatureData();
        ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(400, 150), QPageSize::Point));
        writer.setPageMargins({});
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::black, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
        painter.end();
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double ratio = median(ours) / median(theirs);
    std::printf("signature PDF of 2,000 points: %.2f ms, QPdfWriter %.2f ms, ratio %.2f (target <= 1.2)\n",
                median(ours), median(theirs), ratio);
    return ratio <= 1.2;
}

bool identityCreation()
{
    QTemporaryDir folder;
    qbpdf::MemoryPasswordStore passwords;
    qbpdf::IdentityStore store(folder.path(), passwords);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!store.createIdentity(QStringLiteral("Bench Signer %1").arg(round), QStringLiteral("bench@example.org"), &error))
            std::fprintf(stderr, "identity not made: %s\n", qPrintable(error));
        ours.push_back(timer.nsecsElapsed() / 1e6);
        theirs.push_back(bestToolRun(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("730"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Bench Signer"), QStringLiteral("-keyout"), folder.filePath(QStringLiteral("key.pem")),
             QStringLiteral("-out"), folder.filePath(QStringLiteral("cert.pem"))},
            1));
    }
    const double ratio = median(ours) / median(theirs);
    std::printf("identity: %.0f ms, openssl req %.0f ms, ratio %.2f (target <= 1.5)\n", median(ours), median(theirs),
                ratio);
    return ratio <= 1.5;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool moves = pointerMoves();
    const bool data = signatureData();
    const bool identity = identityCreation();
    return moves && data && identity ? 0 : 1;
}
