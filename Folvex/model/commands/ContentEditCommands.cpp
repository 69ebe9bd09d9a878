/*
 * Applies an edit record to a page and takes it back again by swapping stored stream bytes, the
 * page's /Contents entry and its font entries. The first apply runs the record's change and
 * snapshots the result; restore and later applies only install one of the two snapshots. Whatever
 * the change rewrites must be saved in the record's originals beforehand, because both the
 * rollback and the snapshot of the changed state go by those keys. The page's parsed content
 * travels with the bytes, handed back and forth through the record so that objects pointing into
 * it stay usable.
 */
#include "model/commands/ContentEditCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The numbered streams the page's /Contents lists.
QList<std::shared_ptr<QBPDFObjectStream>> contentStreams(QBPDFPage &pdfPage)
{
    const auto dictionary = pdfPage.pageDictionary();
    const QBPDFObjectPtr contents = dictionary ? dictionary->object(u"Contents"_s) : nullptr;
    // /Contents may be an array or a single stream; a single entry is wrapped in a list so that
    // one loop serves both. A missing entry becomes a list of one null, which the loop skips.
    const auto array = contents ? contents->asArray() : nullptr;
    const QBPDFArrayList listed = array ? array->arrayValue() : QBPDFArrayList{contents};
    QList<std::shared_ptr<QBPDFObjectStream>> streams;
    for (const QBPDFObjectPtr &entry : listed) {
        // Streams are saved and put back by object number, so one numbered 0 could not be found
        // again and is left out.
        if (const auto stream = entry ? entry->asStream() : nullptr; stream && stream->objectNumber() != 0)
            streams.append(stream);
    }
    return streams;
}

// The stored /Contents entry, copied when it is direct, so that later edits of the page
// dictionary leave it as it was.
QBPDFObjectPtr storedContents(QBPDFPage &pdfPage)
{
    const auto dictionary = pdfPage.pageDictionary();
    const QBPDFObjectPtr stored = dictionary ? dictionary->storedObject(u"Contents"_s) : nullptr;
    return stored && stored->asArray() && stored->objectNumber() == 0 ? stored->copy() : stored;
}

// Hands out the live dictionary, not a copy, since install writes the font entries through it.
// Null when any step on the way is missing.
std::shared_ptr<QBPDFObjectDictionary> fontResources(QBPDFPage &pdfPage)
{
    const auto dictionary = pdfPage.pageDictionary();
    const auto resources = dictionary ? dictionary->dictionaryFor(u"Resources"_s) : nullptr;
    return resources ? resources->dictionaryFor(u"Font"_s) : nullptr;
}

// Gives an empty map when there is no font dictionary. If a change then adds one, undo leaves that
// dictionary in place but empties it.
QBPDFDictionaryMap fontsOf(QBPDFPage &pdfPage)
{
    const auto fonts = fontResources(pdfPage);
    return fonts ? fonts->dictionaryValue() : QBPDFDictionaryMap();
}

// Takes the bytes as stored, still encoded, so that they go on matching the filters named in the
// dictionary saved beside them.
ContentEditRecord::SavedStream saved(const QBPDFObjectStream &stream)
{
    return {stream.dictionaryValue(), stream.storedBytes()};
}

} // namespace

ContentEditCommands::ContentEditCommands(std::weak_ptr<RZPDFDocument> document, PageShown shown)
    : m_document(std::move(document)), m_shown(std::move(shown))
{
}

void ContentEditCommands::saveOriginal(ContentEditRecord &record, const QBPDFObjectStream &stream)
{
    const ContentEditRecord::ObjectKey key{stream.objectNumber(), stream.generation()};
    // The first save wins. If a change rewrites stream 12 0 twice, the second call must not
    // replace the bytes from before the first rewrite, or undo would stop halfway.
    if (key.first != 0 && stream.document() && !record.originalData.contains(key))
        record.originalData.insert(key, saved(stream));
}

void ContentEditCommands::saveOriginalContents(ContentEditRecord &record, RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return;
    // Unlike the streams, these two are overwritten by every call, so this has to run before the
    // change touches the page.
    record.originalContents = storedContents(*pdfPage);
    record.originalFonts = fontsOf(*pdfPage);
    for (const auto &stream : contentStreams(*pdfPage))
        saveOriginal(record, *stream);
}

void ContentEditCommands::saveChanged(ContentEditRecord &record, RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    const auto document = pdfPage ? pdfPage->document() : nullptr;
    if (!document)
        return;
    record.changedContents = storedContents(*pdfPage);
    record.changedFonts = fontsOf(*pdfPage);
    record.changedData.clear();
    // Goes by the originals' keys, since a change may also rewrite streams that /Contents does not
    // list, such as forms.
    for (auto entry = record.originalData.cbegin(); entry != record.originalData.cend(); ++entry) {
        const QBPDFObjectPtr object = document->objectWithNumber(entry.key().first, entry.key().second, true);
        if (const auto stream = object ? object->asStream() : nullptr)
            record.changedData.insert(entry.key(), saved(*stream));
    }
    // Adds the streams the page lists now, including new ones. If the change puts stream 9 0 in
    // place of 5 0, the snapshot holds both.
    for (const auto &stream : contentStreams(*pdfPage))
        record.changedData.insert({stream->objectNumber(), stream->generation()}, saved(*stream));
}

void ContentEditCommands::install(RZPDFPage &page, const ContentEditRecord::Streams &streams,
                                  const QBPDFObjectPtr &contents, const QBPDFDictionaryMap &fonts)
{
    const auto pdfPage = page.pdfPage();
    const auto document = pdfPage ? pdfPage->document() : nullptr;
    if (!document)
        return;
    for (auto entry = streams.cbegin(); entry != streams.cend(); ++entry) {
        // A fresh object every time: the edits of a later apply change streams in place.
        const QByteArray &bytes = entry->bytes;
        const auto stream = QBPDFMakeStreamWithID(entry->dictionary, bytes, {0, quint64(bytes.size())},
                                                  document->objectHolder(), entry.key().first, entry.key().second);
        document->setObject(stream, entry.key().first, entry.key().second);
    }
    // An array is copied once more on its way in: the page gets one of its own, and the record's
    // snapshot stays untouched for the next undo or redo.
    if (contents)
        pdfPage->pageDictionary()->setObject(u"Contents"_s, contents->objectNumber() == 0 && contents->asArray()
                                                                 ? contents->copy()
                                                                 : contents);
    // Replaces the whole map, so fonts the change added go and any it dropped come back.
    if (const auto fontDictionary = fontResources(*pdfPage))
        fontDictionary->setDictionaryValue(fonts);
    // Drops the page's pending replacement stream and its flag, so that neither outlives the
    // content just installed.
    pdfPage->setPotentialNewStream(nullptr);
    pdfPage->setUsingNewContentStream(false);
}

void ContentEditCommands::contentReplaced(RZPDFPage &page, const std::shared_ptr<const qbpdf::ParsedContent> &parsed,
                                          bool edited) const
{
    // The engine page is brought up to date first and the view is told last, so that a redraw
    // finds the new content.
    if (const auto pdfPage = page.pdfPage()) {
        if (parsed)
            pdfPage->restoreParsedContent(*parsed);
        else
            pdfPage->resetContent();
        if (const auto document = pdfPage->document())
            document->updateDocDataLater();
    }
    page.markCacheToBeCleared();
    page.pageChanged();
    if (const auto document = m_document.lock(); document && edited)
        document->setDocumentEdited(true);
    if (m_shown)
        m_shown(page);
}

bool ContentEditCommands::apply(const std::shared_ptr<ContentEditRecord> &record) const
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = m_document.lock();
    const auto page = document ? document->pageAtIndex(record->page) : nullptr;
    if (!page)
        return false;
    const auto pdfPage = page->pdfPage();
    // Taken before the change or install runs, while the parse still belongs to the bytes on the
    // page.
    record->parsedBefore = pdfPage ? pdfPage->parsedContent() : nullptr;
    if (!record->applied) {
        // The change runs once; dropping it lets go of whatever it holds.
        const auto change = std::exchange(record->change, nullptr);
        // A record without a change counts as done. On failure the originals and the earlier parse
        // go back, `applied` stays false and no undo step is registered.
        if (change && !change()) {
            install(*page, record->originalData, record->originalContents, record->originalFonts);
            contentReplaced(*page, std::exchange(record->parsedBefore, nullptr), false);
            return false;
        }
        // Stays true through a restore: it says that changedData is filled, not that the change is
        // on the page at the moment.
        record->applied = true;
        saveChanged(*record, *page);
    } else {
        install(*page, record->changedData, record->changedContents, record->changedFonts);
    }
    if (record->addsImprints()) {
        page->imprints();
        page->addImprintsFromArray(record->imprints);
    }
    // Null on the first apply, so the page reads its new content; a redo hands back the parse that
    // restore kept.
    contentReplaced(*page, std::exchange(record->parsedAfter, nullptr));
    registerStep(record, true);
    return true;
}

void ContentEditCommands::restore(const std::shared_ptr<ContentEditRecord> &record) const
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = m_document.lock();
    const auto page = document ? document->pageAtIndex(record->page) : nullptr;
    if (!page)
        return;
    const auto pdfPage = page->pdfPage();
    // Must come before install, as it describes the changed content that install is about to
    // replace.
    record->parsedAfter = pdfPage ? RZPDFPage::parseRead(*pdfPage) : nullptr;
    install(*page, record->originalData, record->originalContents, record->originalFonts);
    if (record->addsImprints()) {
        for (const auto &imprint : std::as_const(record->imprints))
            page->removeImprint(imprint);
    }
    // The parse is the page's again: the record holds one only while its change is applied.
    contentReplaced(*page, std::exchange(record->parsedBefore, nullptr));
    registerStep(record, false);
}

void ContentEditCommands::registerStep(const std::shared_ptr<ContentEditRecord> &record, bool restoring) const
{
    const auto document = m_document.lock();
    if (!document)
        return;
    const ContentEditCommands commands(m_document, m_shown);
    // The step shares the record but holds the document only weakly, so a document is not kept
    // alive by its own undo manager.
    document->undoManager().registerUndo([commands, record, restoring] {
        if (restoring)
            commands.restore(record);
        else
            commands.apply(record);
    });
}
