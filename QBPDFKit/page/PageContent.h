#pragma once

#include <QBPDFKit/page/QBPDFPage.h>
#include "page/AppearanceImages.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <memory>
#include <mutex>
#include <optional>

class QBPDFDocument;
class QBPDFGraphicsState;
class QBPDFImage;
class QBPDFObjectDictionary;
class QBPDFObjectStream;
class QBPDFStreamStructure;

namespace qbpdf {

// A page's content products: the stream a parse merged (potentialNewStream) and whether it is
// installed, the structure of the last parse, the images the content draws, the rewrites of text
// correction, the cached OCR data and what the content was found to hold. Guarded by its own
// lock, taken after the text model's and never across a parse. The graphics state and its stack
// belong to the parse running under parseLock and are used by that parse alone.
class PageContent
{
public:
    PageContent();
    ~PageContent();

    // Serialises parses of the page; taken before any other lock of the page.
    std::recursive_mutex &parseLock() const { return m_parseLock; }

    std::shared_ptr<QBPDFObjectStream> potentialNewStream() const;
    // The stream holds the tree as it stands now.
    void setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream);
    bool hasNewStream() const;
    bool isUsingNewStream() const;
    void setUsingNewStream(bool usingNew);
    // See QBPDFPage::useNewStream; `pageNumber` (from 0) names the page in the log.
    void useNewStream(QBPDFObjectDictionary &pageDictionary, const std::shared_ptr<QBPDFDocument> &document,
                      quint32 pageNumber);
    std::shared_ptr<QBPDFStreamStructure> streamStructure() const;
    // A tree set is the page's content as it stands (a parse of it, or one put back by undo).
    void setStreamStructure(const std::shared_ptr<QBPDFStreamStructure> &structure);

    // What releaseTree lets go of an edited tree: nothing, or the tree whose edits are written
    // to the installed new stream (the stream stays).
    enum class EditedTree { keep, dropWhenWritten };
    // Drops the structure, the merged stream not installed and the parse's images when the
    // structure is unedited (or `edited` allows it) and nobody else holds it. Busy when the lock
    // or the tree is held elsewhere, Kept for edited content. Never waits for the lock.
    QBPDFPage::ContentRelease releaseTree(EditedTree edited);

    QList<std::shared_ptr<QBPDFImage>> images() const;
    void addImage(const std::shared_ptr<QBPDFImage> &image);
    // The forms the parse read, so that their decoded bytes can go with the page's own.
    void addFormRead(const std::shared_ptr<QBPDFObjectStream> &form);
    // Hands the forms noted since the last call over, and forgets them.
    QList<std::shared_ptr<QBPDFObjectStream>> takeFormsRead();
    void setImages(const QList<std::shared_ptr<QBPDFImage>> &images);
    // The soft-mask groups the content sets (an ExtGState's /SMask /G), each with the
    // transformation current where it is set: the parse reads no group, and their images are
    // not among images(). Kept and dropped with the images.
    QList<AppearanceImages::Drawn> softMaskGroups() const;
    void addSoftMaskGroup(const AppearanceImages::Drawn &group);
    void setSoftMaskGroups(const QList<AppearanceImages::Drawn> &groups);
    // Images and the graphics state as a new parse expects them.
    void resetParseProducts();

    std::optional<QMap<quint64, QByteArray>> rewritesDictionary() const;
    void setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites);
    bool hasRewritesDictionary() const;
    void setRewriteText(quint64 blobKey, const QByteArray &text);
    QByteArray ocrPDFData() const;
    void setOcrPDFData(const QByteArray &data);

    const std::shared_ptr<QBPDFGraphicsState> &gstate() const { return m_gstate; }
    void setGstate(const std::shared_ptr<QBPDFGraphicsState> &state) { m_gstate = state; }
    QList<std::shared_ptr<QBPDFGraphicsState>> gstateStack() const { return m_gstateStack; }
    void setGstateStack(const QList<std::shared_ptr<QBPDFGraphicsState>> &stack) { m_gstateStack = stack; }
    void pushGraphicsState();
    void popGraphicsState();

    // Flags of what the content holds and how far it was read (see QBPDFPage).
    bool hasJBIG2Streams = false;
    // Some content could not be decoded by the last parse.
    bool hasUndecodableContent = false;
    bool hasTransparencyGroup = false;
    // The page's forms are looked through for a transparency group when first asked, not at open.
    bool formGroupsRead = false;
    bool parsedFirstContentObject = false;
    bool skipPageStructureUndo = false;
    // Content bytes read by the last parse, or the prepared page's cost; the parse tree's bytes.
    quint64 cacheCost = 0;
    quint64 parseTreeBytes = 0;

private:
    mutable std::recursive_mutex m_parseLock;
    // Recursive: installing a stream stores it in the document, which may ask the page back.
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<QBPDFObjectStream> m_potentialNewStream;
    bool m_usingNewContentStream = false;
    // The tree's latest change when its content was last written (see latestChange).
    quint64 m_writtenChange = 0;
    std::shared_ptr<QBPDFStreamStructure> m_streamStructure;
    QList<std::shared_ptr<QBPDFImage>> m_images;
    QList<AppearanceImages::Drawn> m_softMaskGroups;
    // Weak: noting a form keeps nothing alive.
    QHash<const QBPDFObjectStream *, std::weak_ptr<QBPDFObjectStream>> m_formsRead;
    std::optional<QMap<quint64, QByteArray>> m_rewritesDictionary;
    QByteArray m_ocrPDFData;
    std::shared_ptr<QBPDFGraphicsState> m_gstate;
    QList<std::shared_ptr<QBPDFGraphicsState>> m_gstateStack;
};

} // namespace qbpdf
