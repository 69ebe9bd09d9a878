#include "model/view/editing/CopyBuffer.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

using namespace Qt::StringLiterals;

namespace {

// Text markup belongs to the text under it, and the highlighter's stamps are its marks.
bool isCopyable(const RZPDFImprint &item)
{
    if (item.kind() == ImprintKind::markup || item.kind() == ImprintKind::caret)
        return false;
    if (item.kind() != ImprintKind::stamp)
        return true;
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(item.pdfImprint());
    return !annotation || (annotation->subject() != u"Highlight"_s && annotation->title() != u"Highlight"_s);
}

} // namespace

CopyBuffer &CopyBuffer::shared()
{
    static CopyBuffer buffer;
    return buffer;
}

bool CopyBuffer::copyObjects(const RZPDFPage &page, const ObjectSelection &selection,
                             const std::shared_ptr<RZPDFDocument> &source)
{
    clear();
    // What is saved with the page is what a copy takes.
    const RZPDFPage::Snapshot list = page.imprintsForSaving();
    for (const auto &item : list ? *list : RZPDFPage::ImprintList())
        if (selection.contains(item) && isCopyable(*item))
            if (const auto copied = PageObjectEdits::copyOf(item))
                m_items.append(copied);
    if (!m_items.isEmpty())
        m_copyDocument = source;
    return !m_items.isEmpty();
}

void CopyBuffer::clear()
{
    m_items.clear();
    // The document the objects came from goes with them: a buffer must not keep a closed one.
    m_copyDocument.reset();
}
