#pragma once

#include "services/ocr/OCRServiceFraming.h"
#include "services/ocr/OcrZoneReader.h"

#include <QCborMap>
#include <QImage>
#include <QObject>
#include <QProcessEnvironment>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <memory>

class OcrHelperSlots;
class QProcess;
class QTemporaryDir;
class RZProgressExtensions;

// One page's (or one document's) exchange with the OCR helper program: it starts its own helper
// as a child process (a program and its arguments, never a shell), hands it one request over its
// standard input as length-prefixed CBOR frames, answers its questions (progress, is-cancelled)
// and reads its reply. The request's image lies in a private folder of this connection, and a
// reply may name files only inside it. The helper ends when the request is done.
//
// Threads: recognize, convertDocument and stop run on one worker thread (they block it);
// cancel and killAllOCRConnections may come from any thread.
class OcrHelperConnection : public QObject
{
    Q_OBJECT

public:
    // Page run results.
    static constexpr int kNoReply = 0;
    static constexpr int kReplied = 1;
    static constexpr int kExchangeFailed = 2;
    // A frame from the helper longer than this ends the exchange.
    static constexpr qint64 kMaximumFrameBytes = qint64(64) << 20;

    // `program` is the helper; `helperSlots` bounds the helpers alive at once.
    explicit OcrHelperConnection(QString program, OcrHelperSlots &helperSlots, QObject *parent = nullptr);
    explicit OcrHelperConnection(QString program = defaultHelperProgram(), QObject *parent = nullptr);
    ~OcrHelperConnection() override;

    // "folvex-ocr" in the application's folder (or, for the tools in the build tree, its bin folder).
    static QString defaultHelperProgram();
    // The environment a helper runs in: one recognition thread, unless the user chose otherwise.
    static QProcessEnvironment helperEnvironment();
    // Starts an OCR action: the launch failure is reported again, once.
    static void beginOCRAction();
    // Cancels every connection still running, which ends its helper.
    static void killAllOCRConnections();

    QString connectionName() const { return m_connectionName; }
    void setBitmap(const QImage &bitmap) { m_bitmap = bitmap; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    void setOCRPanelDoc(RZProgressExtensions *owner) { m_owner = owner; }
    void setIDNumber(int idNumber) { m_idNumber = idNumber; }
    int idNumber() const { return m_idNumber; }
    void setDetectFormFields(bool detect) { m_detectFormFields = detect; }
    void setPageNumberInDocument(quint32 page) { m_pageNumberInDocument = page; }
    quint32 pageNumberInDocument() const { return m_pageNumberInDocument; }
    // The stored "ocrLanguages" list sent with the request (empty: the helper's default).
    void setLanguagePreferences(const QVariantList &languages) { m_languages = languages; }
    void setLogEnabled(bool enabled) { m_logEnabled = enabled; }
    // How long the helper may stay silent (120 s for a page, 600 s for a conversion).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Recognises the bitmap: kReplied when a reply was read, kNoReply without one (no helper,
    // a cancel), kExchangeFailed when the exchange broke (the page may be tried again).
    int recognize();
    // Converts the document's PDF data with the named converter: kReplied when a reply came
    // (`converted` gets the file it names, when that can be read), otherwise kNoReply.
    int convertDocument(const QByteArray &pdfData, qint32 pageCount, const QString &converter,
                        const QVariantList &conversionLanguages, QByteArray *converted);

    // Sends the quit message (once) and ends the helper.
    bool stop();
    // Stops and ends the helper at once; any thread.
    void cancel();

    const QList<OcrTextLine> &collectStringsAndRects() const { return m_stringsAndRects; }
    const QList<OcrFormField> &collectFormFields() const { return m_formFields; }
    qint64 ocrResult() const { return m_ocrResult; }
    double autoDeskewRotation() const { return m_autoDeskewRotation; }
    qint64 autoRotation() const { return m_autoRotation; }

    // The conversion languages with "languageEnum" filled in from "languageCode" (LANG_ENG 0,
    // LANG_GER 1, LANG_FRE 2 …) where missing and known.
    static QVariantList conversionLanguagesWithEnums(const QVariantList &languages);
    // The number of a language name of the conversion table ("LANG_FRE" → 2); none if unknown.
    static std::optional<int> languageEnum(const QString &name);

private:
    enum class Exchange { replied, noReply, failed };

    bool launchProcess();
    // Sends the request and reads frames until the reply, answering the helper's questions.
    Exchange exchange(const QCborMap &request, QCborMap &reply);
    std::optional<QCborMap> readMessage();
    bool writeMessage(const QCborMap &message);
    bool answerQuestion(const QCborMap &question);
    bool isCancelled();
    void endProcess();
    QString jobPath(const QString &fileName) const;

    QString m_program;
    OcrHelperSlots &m_slots;
    QString m_connectionName;
    QImage m_bitmap;
    QRectF m_frame;
    RZProgressExtensions *m_owner = nullptr;
    int m_idNumber = 0;
    bool m_detectFormFields = false;
    quint32 m_pageNumberInDocument = 0;
    QVariantList m_languages;
    bool m_logEnabled = false;
    std::chrono::milliseconds m_timeout = std::chrono::seconds(120);

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_jobFolder;
    OCRServiceFraming::Reader m_reader{kMaximumFrameBytes};
    bool m_launched = false;
    bool m_holdsSlot = false;
    bool m_quitSent = false;
    std::atomic<bool> m_cancelRequested = false;
    quint32 m_lastProgress = 0;
    quint32 m_lastPagesConverted = 0;
    quint32 m_pagesToConvert = 0;

    QList<OcrTextLine> m_stringsAndRects;
    QList<OcrFormField> m_formFields;
    qint64 m_ocrResult = -1;
    double m_autoDeskewRotation = 0;
    qint64 m_autoRotation = 1;
};
