#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QSet>
#include <functional>
#include <memory>

class QBPDFObjectDictionary;
class QBPDFObjectStream;
class QBPDFPage;

namespace qbpdf {

// The page's resources beyond its content: walks through the resources of the forms it uses
// and of its annotations' appearances, its image XObjects and their Group 4 re-encoding. Keeps
// no state; changes nothing but the image streams it re-encodes.
class PageResources
{
public:
    using Block = std::function<void(const std::shared_ptr<QBPDFObjectDictionary> &)>;
    using Dictionaries = QList<std::shared_ptr<QBPDFObjectDictionary>>;

    explicit PageResources(QBPDFPage &page) : m_page(page) {}

    void performForResource(const std::shared_ptr<QBPDFObjectDictionary> &resources, const Block &block) const;
    void performForAllResource(const Block &block) const;
    Dictionaries allResource(const std::shared_ptr<QBPDFObjectDictionary> &resources) const;
    QList<std::shared_ptr<QBPDFObjectStream>> imageXObjects() const;
    void compressImageXObject(const std::shared_ptr<QBPDFObjectStream> &stream) const;

private:
    // The dictionaries on the path from the walk's start: one met again is a cycle, not entered.
    // A stored dictionary is known by its number, since reading it again may give another copy.
    struct Path
    {
        QSet<quint32> numbers;
        QSet<const QBPDFObjectDictionary *> direct;

        bool enter(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
        void leave(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    };

    void walk(const std::shared_ptr<QBPDFObjectDictionary> &resources, const Block &block, Path &path) const;
    void collect(const std::shared_ptr<QBPDFObjectDictionary> &resources, Dictionaries &list, Path &path) const;
    // The Resources dictionaries of the XObjects the resources name, in entry order.
    static Dictionaries xObjectResources(const std::shared_ptr<QBPDFObjectDictionary> &resources);
    // The Resources of the appearance streams of the page's annotations, as far as the
    // annotations and their appearance dictionaries are all given by reference.
    Dictionaries appearanceResources() const;
    std::shared_ptr<QBPDFObjectDictionary> pageResources() const;

    QBPDFPage &m_page;
};

} // namespace qbpdf
