#pragma once

#include <QList>
#include <memory>

class ObjectSelection;
class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// The page objects copied last, one buffer for the whole application: copies of the selected
// objects of a page in the page's order (an image of the page content as a free-standing
// picture; text markup and highlighter stamps are not copied), with the document they came
// from. Every copy replaces them; a copy of text empties the buffer. Main thread.
class CopyBuffer
{
public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;

    static CopyBuffer &shared();

    // Fills the buffer with copies of the objects of `page` that `selection` holds; false, with
    // the buffer emptied, when none of them can be copied.
    bool copyObjects(const RZPDFPage &page, const ObjectSelection &selection,
                     const std::shared_ptr<RZPDFDocument> &source);
    void clear();
    const Items &items() const { return m_items; }
    const std::shared_ptr<RZPDFDocument> &copyDocument() const { return m_copyDocument; }

private:
    Items m_items;
    std::shared_ptr<RZPDFDocument> m_copyDocument;
};
