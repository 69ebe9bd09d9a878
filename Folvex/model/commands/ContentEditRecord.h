#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Range.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class RZPDFImprint;
class QBPDFImage;

namespace qbpdf {
struct ParsedContent;
}

// One undoable change of a page's content streams: what to clear, the streams as they were
// before and after, and the page objects the change adds. Made once by the command and shared
// by every apply and restore of its step; it lives only in the undo manager.
struct ContentEditRecord
{
    enum class Operation { correctText = 1, replaceText, redactBlock, redactErase, correctOCRText };
    // An indirect object of the document: (object number, generation).
    using ObjectKey = std::pair<quint32, quint32>;
    // A stream as it was stored: its dictionary and its encoded bytes.
    struct SavedStream
    {
        QBPDFDictionaryMap dictionary;
        QByteArray bytes;
    };
    using Streams = QMap<ObjectKey, SavedStream>;

    Operation operation = Operation::correctText;
    // What to clear, in content order (see sortIntoContentOrder).
    QList<qbpdf::ContentEdit> content;
    // The streams the change touches, before it (originalData and originalDictionaries in one)
    // and after it, and the page's /Contents entry at both times.
    Streams originalData;
    Streams changedData;
    QBPDFObjectPtr originalContents;
    QBPDFObjectPtr changedContents;
    // The entries of the page's own /Resources /Font at both times: replacement text brings
    // fonts of its own, and only those leave again with an undo.
    QBPDFDictionaryMap originalFonts;
    QBPDFDictionaryMap changedFonts;
    // The page the record was made on, from 0.
    qint64 page = -1;
    // The objects the change adds to the page (the boxes of an erase only lend their rectangles).
    QList<std::shared_ptr<RZPDFImprint>> imprints;
    qbpdf::Range correctRange{-1, 0};
    qbpdf::Range selectRange{-1, 0};
    QString replacement;
    // The images of the page content painted under the new objects.
    QList<std::shared_ptr<QBPDFImage>> scanImages;
    // Runs the change of the streams the first time the record is applied (false when it
    // cannot be made); a redo puts changedData back instead.
    std::function<bool()> change;
    bool applied = false;
    // The page's parse before the record was applied (none while it is not): the content picture
    // objects and the undo steps of earlier edits point into it, so a restore puts it back with
    // the bytes it was read from instead of having the page read again.
    std::shared_ptr<const qbpdf::ParsedContent> parsedBefore;
    // The page's parse while the change was applied, kept while it is undone (none if the page was
    // not read since): edits made after the change point into it, so a redo puts it back.
    std::shared_ptr<const qbpdf::ParsedContent> parsedAfter;

    // Whether the operation puts its objects on the page.
    bool addsImprints() const { return operation != Operation::redactErase && operation != Operation::correctOCRText; }
};

namespace ContentOrder {
// Entries of one stream together (streams in a fixed order), and within a stream the highest
// byte offset first, so that applying them in turn leaves the offsets still to come valid.
void sort(QList<qbpdf::ContentEdit> &entries);
}
