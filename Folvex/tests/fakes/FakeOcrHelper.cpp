// A stand-in for the OCR helper program in tests, started like the real one (NAME 1 stdio). It
// registers and then behaves as FAKE_OCR_HELPER_MODE says:
//   reply       answers a request with FAKE_OCR_HELPER_XML as its zone XML, the rotation code
//               FAKE_OCR_HELPER_ROTATION (1 when not set) and the slope FAKE_OCR_HELPER_SLOPE (0)
//   progress    reports 55 then 40 per cent, then asks is-cancelled; the reply's ocrResult is the
//               number of answers that said cancelled
//   garbage     answers with a frame that is no CBOR
//   oversized   announces a frame of 1 GiB
//   die         exits without a reply
//   silent      never answers
//   outside     answers a conversion with a result file outside its job folder
//   inside      answers a conversion with a file it wrote beside the request file
// FAKE_OCR_HELPER_LOG, when set, gets one line per message received.
#include "services/ocr/OCRServiceFraming.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
OCRServiceFraming::Reader reader;

std::optional<QCborMap> readMessage()
{
    char buffer[65536];
    while (true) {
        if (std::optional<QByteArray> frame = reader.next()) {
            const QCborMap message = QCborValue::fromCbor(*frame).toMap();
            if (const QString log = qEnvironmentVariable("FAKE_OCR_HELPER_LOG"); !log.isEmpty()) {
                QFile file(log);
                if (file.open(QIODevice::Append))
                    file.write(message.value("message"_L1).toString(u"answer"_s).toUtf8() + ' ' + QByteArray::number(message.value("cancelled"_L1).toBool()) + '\n');
            }
            return message;
        }
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            return std::nullopt;
        reader.append(QByteArrayView(buffer, count));
    }
}

void writeRaw(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void write(const QCborMap &message)
{
    writeRaw(OCRServiceFraming::frame(QCborValue(message).toCbor()));
}

bool ask(const QCborMap &question)
{
    write(question);
    const std::optional<QCborMap> answer = readMessage();
    return answer && answer->value("cancelled"_L1).toBool();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString mode = qEnvironmentVariable("FAKE_OCR_HELPER_MODE");
    ask(QCborMap{{"message"_L1, "register"_L1}});
    const std::optional<QCborMap> request = readMessage();
    if (!request || mode == "die"_L1)
        return 0;
    if (mode == "silent"_L1) {
        QThread::sleep(60);
        return 0;
    }
    if (mode == "garbage"_L1) {
        writeRaw(OCRServiceFraming::frame("\xff\xff not cbor"));
    } else if (mode == "oversized"_L1) {
        writeRaw(QByteArray::fromHex("40000000") + QByteArray(1024, 'x'));
    } else if (mode == "progress"_L1) {
        const int cancelled = ask(QCborMap{{"message"_L1, "progress"_L1}, {"percent"_L1, 55}})
            + ask(QCborMap{{"message"_L1, "progress"_L1}, {"percent"_L1, 40}}) + ask(QCborMap{{"message"_L1, "isCancelled"_L1}});
        write(QCborMap{{"message"_L1, "reply"_L1}, {"ocrResult"_L1, cancelled}});
    } else if (mode == "outside"_L1 || mode == "inside"_L1) {
        QString path = u"/etc/hostname"_s;
        if (mode == "inside"_L1) {
            path = QString::fromUtf8(request->value("data"_L1).toByteArray()) + u".txt"_s;
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write("converted");
        }
        write(QCborMap{{"message"_L1, "reply"_L1}, {"conversionResult"_L1, 0}, {"convertedDataPath"_L1, path}});
    } else {
        write(QCborMap{{"message"_L1, "reply"_L1},
                       {"ocrResult"_L1, 0},
                       {"ocrXMLData"_L1, qEnvironmentVariable("FAKE_OCR_HELPER_XML").toUtf8()},
                       {"rotation"_L1, qEnvironmentVariableIntValue("FAKE_OCR_HELPER_ROTATION") ?: 1},
                       {"slope"_L1, qEnvironmentVariable("FAKE_OCR_HELPER_SLOPE", u"0"_s).toDouble()}});
    }
    // The quit message, or the end of the input.
    readMessage();
    return 0;
}
