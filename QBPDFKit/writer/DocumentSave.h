#pragma once

#include "document/SavedBytes.h"
#include "writer/ObjectEmitter.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <functional>
#include <optional>

class QBPDFDataWriter;

namespace qbpdf {

class FullRewrite;

// One save of a document, as the application saves: the full rewrite (or an update appended
// to the file read) into a sink, with the document's encryption kept, then the document's bytes
// rebuilt from what was written and its form, destinations and portfolio read again. Signing
// code records where the signature's contents go, writes into a memory sink, fills the
// contents in place and then finishes:
//     DocumentSave save(document);
//     save.recordStringPlacement(signatureDictionary, u"Contents"_s);
//     QBPDFMutableDataWriter sink;
//     save.writeFullRewrite(sink);  // then sign sink.data() at *save.placement()
//     save.finish(sink.data());
// The caller's thread; nothing else may use the document meanwhile.
class DocumentSave
{
public:
    // What the save writes: a full rewrite writes changes left for readers as they stand.
    enum class Output { any, fullRewrite };
    explicit DocumentSave(std::shared_ptr<QBPDFDocument> document, Output output = Output::any);
    ~DocumentSave();

    // The string under `key` of `dictionary` is written as it stands (never encrypted) and its
    // place in the output is recorded, and that of the entry `entryKey` (numbers only) when
    // given. Before writing.
    void recordStringPlacement(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key,
                               const QString &entryKey = {});
    // Offset of the recorded string's "<" and its length to ">" included, after writing.
    std::optional<StringPlacement> placement() const { return m_plain.placement; }
    // Offset and length of the recorded entry's value, after writing.
    std::optional<StringPlacement> entryPlacement() const { return m_plain.entryPlacement; }

    void writeFullRewrite(QBPDFDataWriter &sink);
    // The same rewrite, its objects serialised now and put into a sink when the answer is
    // called, on any thread, any number of times, whatever the document does meanwhile; the
    // document's bytes are rebuilt by finish() as after writeFullRewrite. Not with a recorded
    // string placement.
    std::function<void(QBPDFDataWriter &)> writeFullRewriteLater();
    // False, with `error` set and nothing written, when no update can be made.
    bool writeIncrementalUpdate(const QByteArray &original, QBPDFDataWriter &sink, QString *error);
    // Rebuilds the document's bytes after a write; `written` is what was written (the document
    // re-reads it directly when it is not encrypted).
    void finish(const QByteArray &written);
    // The same for written bytes held elsewhere (a saved file read on demand); none when they
    // cannot be read.
    void finishWith(const QBPDFSharedBytes &written);
    // finish() after an update appended to the document's bytes from another reading of its
    // file, the document's own objects left as the file has them.
    void finishUpdateOfItsFile(const QByteArray &written);
    // Whether the document can read what was written as it stands (it is not encrypted, in the
    // file or in the output).
    bool readsWrittenBytes() const { return !m_encrypted && !m_decryptedForTheSave; }

private:
    // The document made ready for a full rewrite, `write` run on it with whether the output is
    // encrypted, and the document's encryption status put back.
    void rewrite(const std::function<void(FullRewrite &, bool encrypt)> &write);

    std::shared_ptr<QBPDFDocument> m_document;
    PlainStringRecord m_plain;
    bool m_encrypted = false;
    bool m_decryptedForTheSave = false;
    SavedBytes m_written = SavedBytes::rewrite;
    int m_savedStatus = 0;
};

}
