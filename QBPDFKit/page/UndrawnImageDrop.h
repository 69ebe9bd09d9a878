#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;
class QBPDFObjectStream;
class QBPDFPage;

namespace qbpdf {

class IndirectObjectHolder;

// Takes an image XObject that an edit stopped drawing out of the resources the page draws
// from, so a save leaves the image out unless something else still reaches it; undo puts it
// back. Only when nothing in the resources draws with the page's names unread (soft-mask
// groups, Type 3 fonts, tiling patterns without resources of their own). Resources written
// inside the page or its page-tree node lose the image only when no page sharing them draws it;
// resources or XObjects reached by reference (which may serve other pages, forms, patterns or
// appearances too) stay as they are, and the page gets a copy of its own, written inside it,
// without the image. A form's resources stay as they are. Main thread, like the edits.
class UndrawnImageDrop
{
public:
    explicit UndrawnImageDrop(QBPDFPage &page) : m_page(page) {}

    // Takes out the names under which the page's resources hold `image` when nothing the page
    // draws uses them; registers the undo on the page's undo manager. True when any went.
    bool drop(const std::shared_ptr<QBPDFObjectStream> &image);

private:
    // An indirect object the image reaches (the image first), held so that undo can put it
    // back under its number when a save left it out of the file the document now reads.
    struct Kept
    {
        QBPDFObjectPtr object;
        quint32 number;
        quint32 generation;
    };
    using Pages = QList<std::shared_ptr<QBPDFPage>>;
    // The names taken out, what the image reaches, and the pages that drew from the resources
    // (this one first): a save writes inherited resources into each page.
    // When the page got resources of its own: those, and its Resources entry as it was (none
    // when it inherited them).
    struct Dropped
    {
        QStringList names;
        QList<Kept> objects;
        QList<std::weak_ptr<QBPDFPage>> pages;
        std::shared_ptr<QBPDFObjectDictionary> ownResources = {};
        QBPDFObjectPtr formerResources = {};
    };

    std::shared_ptr<QBPDFObjectDictionary> xObjects() const;
    QStringList namesOf(const std::shared_ptr<QBPDFObjectDictionary> &xObjects,
                        const std::shared_ptr<QBPDFObjectStream> &image) const;
    // Whether the page's content tree invokes any of the names, at any depth.
    bool drawn(const QStringList &names) const;
    // The other pages whose resources are these (the page's own `resources` and `xObjects`);
    // none when any of them may draw one of the names.
    std::optional<Pages> pagesSharing(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                      const std::shared_ptr<QBPDFObjectDictionary> &xObjects,
                                      const QStringList &names) const;
    // Readies `dropped` to give the page a copy of its `resources` and `xObjects` written inside it.
    bool giveOwnResources(Dropped &dropped, const std::shared_ptr<QBPDFObjectDictionary> &resources,
                          const std::shared_ptr<QBPDFObjectDictionary> &xObjects) const;
    static QList<Kept> reachedFrom(const std::shared_ptr<QBPDFObjectStream> &image);
    // Whether a stored value refers to the kept object.
    static bool holds(const QBPDFObjectPtr &value, const Kept &kept);

    void remove(const Dropped &dropped);
    void restore(const Dropped &dropped);
    void restoreFormerResources(const Dropped &dropped, const std::shared_ptr<IndirectObjectHolder> &holder);
    void putNamesBack(const Dropped &dropped, const std::shared_ptr<IndirectObjectHolder> &holder);
    // Registers the restore (or the removal again), whose own step registers the other.
    void registerStep(const Dropped &dropped, bool restoring);

    QBPDFPage &m_page;
};

} // namespace qbpdf
