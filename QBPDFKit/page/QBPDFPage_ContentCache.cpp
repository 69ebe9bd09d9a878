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
    QList<std::shared_ptr<QBPDFFont>> fonts;
    {
        // The evicting thread never waits: a page in use is busy, in the locks' own order.
        std::unique_lock selection(d->text().prepareForSelectionLock(), std::try_to_lock);
        if (!selection.owns_lock())
            return ContentRelease::Busy;
        std::unique_lock parsing(d->content().parseLock(), std::try_to_lock);
        if (!parsing.owns_lock())
            return ContentRelease::Busy;
        std::unique_lock text(d->text().lock(), std::try_to_lock);
        if (!text.owns_lock())
            return ContentRelease::Busy;
        // Selection data goes when the cache of prepared pages lets the page go.
        if (d->text().preparedForSelection())
            return ContentRelease::Kept;
        if (const ContentRelease tree = d->content().releaseTree(); tree != ContentRelease::Released)
            return tree;
        d->text().clear();
        d->text().setPreparedForSearch(false);
        d->content().parsedFirstContentObject = false;
        fonts = d->fonts().all().values();
        d->fonts().clear();
        d->releaseDecodedContent();
    }
    if (const auto document = pageDocument(); document && !fonts.isEmpty())
        qbpdf::PageHost::installed().removeFonts(*document, fonts);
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
