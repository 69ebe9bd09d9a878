/*
 * Runs the OCR helper as a child process for a page recognition or a document conversion,
 * exchanging framed CBOR maps over its standard input and output. Both jobs take the same path:
 * `launchProcess` waits for a slot and the helper's registration, `exchange` sends the request and
 * answers questions until the reply, and `endProcess` gives everything back. Page images and
 * documents travel as files in a temporary job folder, with only their paths in the messages. The
 * calls block their thread; a cancel from another thread sets a flag that the read loop polls.
 */
#include "services/ocr/OcrHelperConnection.h"

#include "platform/QBLogging.h"
#include "services/ocr/OCRServiceFraming.h"
#include "services/ocr/OcrHelperSlots.h"
#include "services/ocr/RZProgressExtensions.h"

#include <QCborArray>
#include <QCborValue>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The conversion languages' names without their "LANG_" prefix, numbered from 0 in this order;
// LANG_SIZE, their count, follows them.
constexpr const char *kLanguageNames =
    "ENG GER FRE DUT NOR SWE FIN DAN ICE POR SPA CAT GAL ITA MAL GRE "
    "POL CZH SLK HUN SLN CRO ROM ALB TUR EST LAT LIT ESP SRL SRB MAC "
    "MOL BUL BEL UKR RUS CHE KAB AFR AYM BAS BEM BLA BRE BRA BUG CHA "
    "CHU COR CRW ESK FAR FIJ FRI FRU GLI GLS GAN GUA HAN HAW IDO IND "
    "INT KAS KAW KIK KON KPE KUR LTN LUB LUX MLG MLY MLN MAO MAY MIA "
    "MIN MOH NAH NYA OCC OJI PAP PID PRO QUE RHA ROY RUA RUN SAM SAR "
    "SHO SIO SMI SML SMN SMS SOM SOT SUN SWA SWZ TAG TAH TIN TON TUN "
    "VIS WEL WEN WOL XHO ZAP ZUL JPN CHS CHT KRN ARB "    "SIZE";

std::atomic<int> connectionCount = 1;
// Keeps many pages failing to launch from raising the same alert again and again; `beginOCRAction`
// arms it anew.
std::atomic<bool> launchFailureReported = false;

// The connections now alive. The mutex is held for the whole walk in `killAllOCRConnections`, and
// the destructor needs it to remove its entry, so no connection can vanish during the walk.
struct Registry
{
    std::mutex mutex;
    QSet<OcrHelperConnection *> connections;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QCborArray pair(double first, double second)
{
    return QCborArray{first, second};
}

QSizeF sizeInPoints(const QImage &image)
{
    // The horizontal density serves both axes, and an image without one counts as 72 dots per
    // inch. At 11811 dots per metre, about 300 per inch, 2550 pixels come to about 612 points.
    const double dotsPerInch = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 72;
    return QSizeF(image.size()) * (72 / dotsPerInch);
}

} // namespace

// The process id and the running count make the name unique among running instances and within
// this one. It is the helper's first argument and also names the data file in the job folder.
OcrHelperConnection::OcrHelperConnection(QString program, OcrHelperSlots &helperSlots, QObject *parent)
    : QObject(parent), m_program(std::move(program)), m_slots(helperSlots),
      m_connectionName(u"Folvex.%1.%2"_s.arg(QCoreApplication::applicationPid()).arg(connectionCount.fetch_add(1)))
{
    const std::scoped_lock lock(registry().mutex);
    registry().connections.insert(this);
}

OcrHelperConnection::OcrHelperConnection(QString program, QObject *parent)
    : OcrHelperConnection(std::move(program), OcrHelperSlots::shared(), parent)
{
}

OcrHelperConnection::~OcrHelperConnection()
{
    {
        // Unregistered first, with the lock released before `endProcess`, which may wait for
        // seconds and would otherwise hold up every other connection's creation and removal.
        const std::scoped_lock lock(registry().mutex);
        registry().connections.remove(this);
    }
    endProcess();
}

QString OcrHelperConnection::defaultHelperProgram()
{
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString beside = folder.filePath(u"folvex-ocr"_s);
    const QString buildTree = folder.filePath(u"../../bin/folvex-ocr"_s);
    // The build tree's helper is taken only when none lies beside the application and that one
    // exists. With neither, the path beside the application is returned.
    return QFileInfo::exists(beside) || !QFileInfo::exists(buildTree) ? beside : QDir::cleanPath(buildTree);
}

QProcessEnvironment OcrHelperConnection::helperEnvironment()
{
    // Pages run on helpers of their own, side by side; each recogniser's own thread team on top
    // of that oversubscribes the processors, and its threads' busy waiting then slows a page
    // from seconds to minutes on a loaded machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A limit already set in the environment is kept.
    if (!environment.contains(u"OMP_THREAD_LIMIT"_s))
        environment.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    return environment;
}

void OcrHelperConnection::beginOCRAction()
{
    launchFailureReported = false;
}

void OcrHelperConnection::killAllOCRConnections()
{
    const std::scoped_lock lock(registry().mutex);
    for (OcrHelperConnection *connection : std::as_const(registry().connections))
        connection->cancel();
}

void OcrHelperConnection::cancel()
{
    // The exchange's thread sees this within a tenth of a second and ends its own child.
    m_cancelRequested = true;
}

bool OcrHelperConnection::stop()
{
    endProcess();
    return true;
}

QString OcrHelperConnection::jobPath(const QString &fileName) const
{
    return m_jobFolder ? QDir(m_jobFolder->path()).filePath(fileName) : QString();
}

bool OcrHelperConnection::isCancelled()
{
    // The owner's cancel only reaches the helper, as the answer to its next question. The read
    // loop itself stops for `m_cancelRequested` alone.
    return m_cancelRequested || (m_owner && m_owner->isCancelled());
}

bool OcrHelperConnection::launchProcess()
{
    // The launch is tried once. After `endProcess` this returns false, so a connection that has
    // done its job does not start a second helper.
    if (m_launched)
        return m_process != nullptr;
    m_launched = true;
    // The wait for a slot is given the cancel flag to check, so a connection still queued can be
    // cancelled too.
    if (m_cancelRequested || !m_slots.acquire([this] { return m_cancelRequested.load(); }))
        return false;
    m_holdsSlot = true;
    m_jobFolder = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_program);
    m_process->setArguments({m_connectionName, u"1"_s, u"stdio"_s});
    m_process->setProcessEnvironment(helperEnvironment());
    if (m_logEnabled)
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    // An unusable job folder is handled together with a failed start, and `endProcess` then also
    // ends a child that did start.
    if (!m_jobFolder->isValid() || !m_process->waitForStarted(30000)) {
        const QString reason = m_jobFolder->isValid() ? m_process->errorString() : m_jobFolder->errorString();
        QBLogging::write(u"Failed to launch OCR process due to exception: %1"_s.arg(reason));
        // The owner is tested first, so a connection without one does not use up the single
        // report. The atomic exchange lets just one of several failing threads through.
        if (m_owner && !launchFailureReported.exchange(true))
            m_owner->ocrLaunchFailed(-43, u"Unable to Launch OCR Process"_s, reason);
        endProcess();
        return false;
    }
    // The helper speaks first. Its "register" must be answered like any question before a request
    // is sent, and any other opening message ends it.
    const std::optional<QCborMap> registration = readMessage();
    if (!registration || registration->value("message"_L1).toString() != "register"_L1 || !answerQuestion(*registration)) {
        endProcess();
        return false;
    }
    if (m_owner)
        m_owner->launchedOCRProcess(m_process->processId(), m_idNumber);
    return true;
}

std::optional<QCborMap> OcrHelperConnection::readMessage()
{
    // The time limit applies to one message, not the whole exchange: a long conversion may exceed
    // it in total as long as the helper keeps sending something.
    const QDeadlineTimer deadline(m_timeout);
    while (true) {
        // Frames already buffered are handed out before any stop condition is looked at, since one
        // read can bring several.
        if (std::optional<QByteArray> frame = m_reader.next()) {
            QCborParserError error{};
            const QCborValue value = QCborValue::fromCbor(*frame, &error);
            if (error.error != QCborError::NoError || !value.isMap()) {
                QBLogging::write(u"OCR helper %1 sent data that is no message"_s.arg(m_connectionName));
                return std::nullopt;
            }
            return value.toMap();
        }
        if (m_reader.failed()) {
            QBLogging::write(u"OCR helper %1 sent an oversized frame"_s.arg(m_connectionName));
            return std::nullopt;
        }
        // A helper that has exited is still read until its output is empty, so a reply written
        // just before its exit is not lost.
        if (m_cancelRequested || deadline.hasExpired() || !m_process
            || (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0)) {
            if (deadline.hasExpired())
                QBLogging::write(u"OCR helper %1 did not answer in time"_s.arg(m_connectionName));
            return std::nullopt;
        }
        // The short wait is what bounds how long a cancel goes unnoticed.
        if (m_process->bytesAvailable() == 0)
            m_process->waitForReadyRead(100);
        m_reader.append(m_process->readAllStandardOutput());
    }
}

bool OcrHelperConnection::writeMessage(const QCborMap &message)
{
    const QByteArray bytes = OCRServiceFraming::frame(QCborValue(message).toCbor());
    return m_process && m_process->write(bytes) == bytes.size();
}

// Handles a message that is not the reply, and answers each known one with the current cancel
// state. Progress only moves forward: after 40, a report of 30 is not passed on but still gets its
// answer. An unknown message returns false, which makes the callers give up on the helper.
bool OcrHelperConnection::answerQuestion(const QCborMap &question)
{
    const QString message = question.value("message"_L1).toString();
    const qint64 value = question.value(message == "progress"_L1 ? "percent"_L1 : "pages"_L1).toInteger();
    if (message == "progress"_L1 && value > m_lastProgress) {
        m_lastProgress = quint32(std::min<qint64>(value, 100));
        if (m_owner)
            m_owner->setProgress(float(m_lastProgress), m_idNumber);
    } else if (message == "pagesConverted"_L1 && value > m_lastPagesConverted) {
        m_lastPagesConverted = quint32(std::min<qint64>(value, UINT32_MAX));
        // The owner gets a fraction, 3 of 12 pages being 0.25. A page count of zero reports
        // nothing, which also avoids dividing by it.
        if (m_owner && m_pagesToConvert > 0)
            m_owner->setConvertProgress(float(m_lastPagesConverted) / float(m_pagesToConvert), m_idNumber);
    } else if (message != "register"_L1 && message != "isCancelled"_L1 && message != "progress"_L1
               && message != "pagesConverted"_L1) {
        return false;
    }
    return writeMessage(QCborMap{{"cancelled"_L1, isCancelled()}});
}

OcrHelperConnection::Exchange OcrHelperConnection::exchange(const QCborMap &request, QCborMap &reply)
{
    if (!writeMessage(request))
        return Exchange::failed;
    while (const std::optional<QCborMap> message = readMessage()) {
        if (message->value("message"_L1).toString() == "reply"_L1) {
            reply = *message;
            return Exchange::replied;
        }
        if (!answerQuestion(*message))
            return Exchange::failed;
    }
    // No message came. A cancel is told apart from a real failure here, so that `recognize` does
    // not log it as one.
    return m_cancelRequested ? Exchange::noReply : Exchange::failed;
}

// Safe to call at any stage and more than once, which the failure paths rely on: `launchProcess`
// may already have cleaned up when its caller calls this again.
void OcrHelperConnection::endProcess()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The helper gets two seconds to quit by itself. After a cancel this is skipped and it is
        // killed at once.
        if (!m_quitSent && !m_cancelRequested) {
            m_quitSent = true;
            writeMessage(QCborMap{{"message"_L1, "quit"_L1}});
            m_process->closeWriteChannel();
            m_process->waitForFinished(2000);
        }
        // Our own child, not yet reaped: its process id cannot have been reused.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // The folder is removed only after the child has been dealt with, as the helper works on files
    // in it.
    m_process.reset();
    m_jobFolder.reset();
    // The flag is cleared as it is read, so the slot is released exactly once.
    if (std::exchange(m_holdsSlot, false))
        m_slots.release();
}

int OcrHelperConnection::recognize()
{
    // Earlier results are cleared first, so a failed call does not leave those of a previous page
    // behind.
    m_lastProgress = 0;
    m_stringsAndRects.clear();
    m_formFields.clear();
    if (!launchProcess()) {
        endProcess();
        return kNoReply;
    }
    QCborMap request{{"message"_L1, "recognise"_L1}};
    const QSizeF bitmapSize = sizeInPoints(m_bitmap);
    const qint64 imageBytes = m_bitmap.isNull() ? -1 : qint64(m_bitmap.bytesPerLine()) * m_bitmap.height();
    if (!m_bitmap.isNull()) {
        // One byte per pixel, but QImage pads each row to a multiple of four bytes: 2550 pixels
        // take 2552. That is why the row length is sent along with the width.
        const QImage grey = m_bitmap.convertToFormat(QImage::Format_Grayscale8);
        QFile file(jobPath(m_connectionName));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(grey.constBits()), grey.sizeInBytes()) != grey.sizeInBytes()) {
            QBLogging::write(u"failed on OCR recognize: creating bitmap copy and writing data for process %1, %2, %3"_s
                                 .arg(imageBytes).arg(u"FileError"_s, file.errorString()));
            endProcess();
            return kExchangeFailed;
        }
        request.insert("frame"_L1, QCborArray{m_frame.x(), m_frame.y(), m_frame.width(), m_frame.height()});
        request.insert("data"_L1, file.fileName().toUtf8());
        // This size is in points and the next one in pixels; the zone reader below gets the size
        // in points.
        request.insert("bitmapsize"_L1, pair(bitmapSize.width(), bitmapSize.height()));
        request.insert("pixelsize"_L1, pair(grey.width(), grey.height()));
        request.insert("bytesperrow"_L1, grey.bytesPerLine());
        request.insert("bitsperpixel"_L1, 8);
        request.insert("ocrLanguagePrefs"_L1, QCborArray::fromVariantList(m_languages));
        request.insert("detectFormFields"_L1, m_detectFormFields);
        request.insert("pageNumberInDocument"_L1, qint64(m_pageNumberInDocument));
        request.insert("ocrLogEnabled"_L1, m_logEnabled);
    }
    QCborMap reply;
    const Exchange result = exchange(request, reply);
    // The reply is already in memory, so the helper and its slot are given up before the results
    // are parsed.
    endProcess();
    if (result != Exchange::replied) {
        if (result == Exchange::failed)
            QBLogging::write(u"failed on OCR recognize: collecting data from external process %1, %2, %3"_s
                                 .arg(imageBytes).arg(u"ExchangeFailed"_s, m_connectionName));
        return result == Exchange::failed ? kExchangeFailed : kNoReply;
    }
    // A reply without these keys counts as result -1, slope 0 and rotation 1.
    m_ocrResult = reply.value("ocrResult"_L1).toInteger(-1);
    m_autoDeskewRotation = reply.value("slope"_L1).toDouble();
    m_autoRotation = reply.value("rotation"_L1).toInteger(1);
    const OcrZoneReader reader(bitmapSize, m_autoRotation);
    const QByteArray xml = reply.value("ocrXMLData"_L1).toByteArray();
    if (m_detectFormFields)
        m_formFields = reader.collectFormFields(xml);
    else
        m_stringsAndRects = reader.collectStringsAndRects(xml);
    return kReplied;
}

int OcrHelperConnection::convertDocument(const QByteArray &pdfData, qint32 pageCount, const QString &converter,
                                         const QVariantList &conversionLanguages, QByteArray *converted)
{
    // A negative count becomes 0, which turns off the page progress.
    m_pagesToConvert = quint32(std::max(0, pageCount));
    m_timeout = std::chrono::seconds(600);
    m_lastProgress = 0;
    if (converter.isEmpty() || !launchProcess()) {
        endProcess();
        return kNoReply;
    }
    QFile file(jobPath(m_connectionName + u".pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdfData) != pdfData.size()) {
        QBLogging::write(u"failed on OCR recognize: creating bitmap copy and writing data for process %1, %2, %3"_s
                             .arg(pdfData.size()).arg(u"FileError"_s, file.errorString()));
        endProcess();
        return kNoReply;
    }
    // Closing flushes the document to disk before the helper is told its path.
    file.close();
    const QCborMap request{{"message"_L1, "convert"_L1},
                           {"data"_L1, file.fileName().toUtf8()},
                           {"ocrLanguagePrefs"_L1, QCborArray::fromVariantList(conversionLanguagesWithEnums(conversionLanguages))},
                           {"ocrLogEnabled"_L1, m_logEnabled},
                           {"conversion"_L1, converter}};
    QCborMap reply;
    if (exchange(request, reply) != Exchange::replied) {
        endProcess();
        return kNoReply;
    }
    const QString path = reply.value("convertedDataPath"_L1).toString();
    if (!path.isEmpty()) {
        // Only what the helper wrote into this job's own folder is read.
        const QString folder = QDir(m_jobFolder->path()).canonicalPath() + u'/';
        // Canonical paths resolve links and "..", and the slash at the folder's end keeps
        // "/tmp/job12" from passing as part of "/tmp/job1". A file that does not exist has an
        // empty canonical path and is refused as well.
        QFile result(QFileInfo(path).canonicalFilePath());
        if (!result.fileName().startsWith(folder)) {
            QBLogging::write(u"OCR helper %1 named a file outside its job folder"_s.arg(m_connectionName));
            endProcess();
            return kNoReply;
        }
        // Read before `endProcess` deletes the folder. `kReplied` only means that the helper
        // answered: without a path, or with a file that cannot be opened, `converted` stays as it
        // was.
        if (converted && result.open(QIODevice::ReadOnly))
            *converted = result.readAll();
    }
    endProcess();
    return kReplied;
}

// The number is the name's position in the list: "LANG_ENG" gives 0 and "LANG_GER" 1. A name
// without the prefix or not in the list gives none. Inserting a name would shift the numbers of
// all that follow it.
std::optional<int> OcrHelperConnection::languageEnum(const QString &name)
{
    static const QStringList names = QString::fromLatin1(kLanguageNames).split(u' ');
    const QString trimmed = name.trimmed();
    const qsizetype index = trimmed.startsWith(u"LANG_"_s) ? names.indexOf(trimmed.mid(5)) : -1;
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

QVariantList OcrHelperConnection::conversionLanguagesWithEnums(const QVariantList &languages)
{
    QVariantList entries;
    for (const QVariant &language : languages) {
        QVariantMap entry = language.toMap();
        // A number the caller supplied wins. An entry whose code is unknown is still passed on,
        // just without a number.
        if (!entry.contains(u"languageEnum"_s)) {
            if (const std::optional<int> number = languageEnum(entry.value(u"languageCode"_s).toString()))
                entry.insert(u"languageEnum"_s, *number);
        }
        entries.append(entry);
    }
    return entries;
}

#include "moc_OcrHelperConnection.cpp"
