#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageHost.h"
#include "text/PageTextModel.h"

QBPDFPage::ContentRelease QBPDFPage::releaseContentModel()
{
    return d->releaseContentModel(qbpdf::PageContent::EditedTree::keep);
}

QBPDFPage::ContentRelease QBPDFPage::releaseWrittenContentModel()
{
    return d->releaseContentModel(qbpdf::PageContent::EditedTree::dropWhenWritten);
}

QBPDFPage::ContentRelease qbpdf::QBPDFPagePrivate::releaseContentModel(PageContent::EditedTree edited)
{
    using ContentRelease = QBPDFPage::ContentRelease;
    QList<std::shared_ptr<QBPDFFont>> released;
    {
        // The evicting thread never waits: a page in use is busy, in the locks' own order.
        std::unique_lock selection(text().prepareForSelectionLock(), std::try_to_lock);
        if (!selection.owns_lock())
            return ContentRelease::Busy;
        std::unique_lock parsing(content().parseLock(), std::try_to_lock);
        if (!parsing.owns_lock())
            return ContentRelease::Busy;
        std::unique_lock textLock(text().lock(), std::try_to_lock);
        if (!textLock.owns_lock())
            return ContentRelease::Busy;
        // Selection data goes when the cache of prepared pages lets the page go.
        if (text().preparedForSelection())
            return ContentRelease::Kept;
        if (const ContentRelease tree = content().releaseTree(edited); tree != ContentRelease::Released)
            return tree;
        text().clear();
        text().setPreparedForSearch(false);
        content().parsedFirstContentObject = false;
        released = fonts().all().values();
        fonts().clear();
        releaseDecodedContent();
    }
    // A run over the pages leaves the fonts listed in the document: the next pages most likely
    // draw with them, and making a font again (matching a system face) costs more than a parse.
    if (edited == PageContent::EditedTree::dropWhenWritten)
        return ContentRelease::Released;
    if (const auto document = m_page.pageDocument(); document && !released.isEmpty())
        qbpdf::PageHost::installed().removeFonts(*document, released);
    return ContentRelease::Released;
}

void qbpdf::QBPDFPagePrivate::releaseDecodedContent() const
{
    const auto dictionary = m_page.pageDictionary();
    const QBPDFObjectPtr contents = dictionary ? dictionary->object(QStringLiteral("Contents")) : nullptr;
    if (const auto single = contents ? contents->asStream() : nullptr)
        single->releaseDecodedData();
    if (const auto array = contents ? contents->asArray() : nullptr) {
        for (const QBPDFObjectPtr &element : array->arrayValue())
            if (const auto stream = element ? element->asStream() : nullptr)
                stream->releaseDecodedData();
    }
    for (const auto &form : content().takeFormsRead())
        form->releaseDecodedData();
}
