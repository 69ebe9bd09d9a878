// A stand-in for the OCR service helper in tests: reads one framed request (a JSON header and
// the image) from standard input and answers with the bytes of a recorded reply file, framed.
//
//   FakeOCRService REPLY [--record FILE] [--silent] [--garbage]
//
// --record writes the request header and the image's size to FILE; --silent ends without an
// answer; --garbage answers with a frame that is no JSON.
#include "services/ocr/OCRServiceFraming.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <unistd.h>

namespace {
std::optional<QByteArray> readFrame(OCRServiceFraming::Reader &reader)
{
    char buffer[65536];
    while (true) {
        if (std::optional<QByteArray> frame = reader.next())
            return frame;
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            return std::nullopt;
        reader.append(QByteArrayView(buffer, count));
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const qsizetype record = arguments.indexOf(QStringLiteral("--record"));
    const QString recordFile = record >= 0 && record + 1 < arguments.size() ? arguments.at(record + 1) : QString();
    OCRServiceFraming::Reader reader;
    const std::optional<QByteArray> header = readFrame(reader);
    const std::optional<QByteArray> image = readFrame(reader);
    if (!header || !image)
        return 3;
    if (!recordFile.isEmpty()) {
        QFile out(recordFile);
        if (out.open(QIODevice::WriteOnly)) {
            const QImage decoded = QImage::fromData(*image, "TIFF");
            out.write(*header + '\n' + QByteArray::number(decoded.width()) + ' ' + QByteArray::number(decoded.height()) + '\n');
        }
    }
    if (arguments.contains(QStringLiteral("--silent")))
        return 0;
    QByteArray reply = "not json {";
    if (!arguments.contains(QStringLiteral("--garbage"))) {
        QFile in(arguments.value(0));
        if (!in.open(QIODevice::ReadOnly))
            return 4;
        reply = in.readAll();
    }
    const QByteArray framed = OCRServiceFraming::frame(reply);
    std::fwrite(framed.constData(), 1, size_t(framed.size()), stdout);
    std::fflush(stdout);
    return 0;
}
