#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageHost.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/PageTextBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/WordSpacing.h"

using namespace Qt::StringLiterals;


void QBPDFPage::prepareForSearch()
{
    std::lock_guard parsing(d->content().parseLock());
    if (d->text().preparedForSearch())
        return;
    d->prepareContentModel();
    d->buildTextModel();
}

bool QBPDFPage::showsText()
{
    {
        std::lock_guard parsing(d->content().parseLock());
        if (d->text().preparedForSearch())
            return !pageBaselines().isEmpty();
        // Text that the content's tokens show settles it without the parse, its fonts and its
        // model: most pages answer here.
        if (d->contentShowsTextForSure())
            return true;
        d->prepareContentModel();
        // Every run of text ends up on one of the lines the text model would build. Without any,
        // the model costs nothing more to build: the page is left prepared, as it would be.
        if (pageTextBlobs().isEmpty()) {
            d->buildTextModel();
            return false;
        }
    }
    // The parse was made for one answer: it goes, instead of staying on a page that the cache
    // of parsed pages does not hold.
    releaseContentModel();
    return true;
}

void qbpdf::QBPDFPagePrivate::buildTextModel()
{
    auto blobs = m_page.pageTextBlobs();
    qbpdf::PageTextBuilder::sortIntoReadingOrder(blobs);
    // The gaps between runs decide where words part: the runs are measured, and those shown
    // without a move start where the text before them ends. They are sorted before that (from
    // where they were shown), so that runs shown one after another keep that order, which way
    // ever their text runs.
    measureGlyphAdvances();
    QBPDFTextBlob::placeContinuations(blobs);

    std::lock_guard guard(m_text->lock());
    qbpdf::PageFonts::RunLookup fonts(*m_fonts);
    const auto attributesOf = [&](const QBPDFTextBlob &blob) {
        const QBPDFGraphicsState &state = blob.gstate();
        const double size = QBPDFPage::fontSizeFromGraphicsState(&state);
        const std::shared_ptr<QBPDFFont> lookedUpFont = fonts.fontNamed(state.TfontKey());
        qbpdf::TextAttributes attributes;
        if (lookedUpFont) {
            attributes.font = m_fonts->platformFontFor(*lookedUpFont, size);
            if (attributes.font)
                attributes.foregroundColor = state.nonstrokeColor();
        }
        if (state.TcharSpacing() != 0)
            attributes.kern = float(state.TcharSpacing() * size);
        return attributes;
    };
    const auto spaceWidthOf = [&](const QBPDFTextBlob &blob) {
        return qbpdf::WordSpacing::spaceWidthOnPage(blob, fonts.fontNamed(blob.gstate().TfontKey()).get());
    };
    auto lines = qbpdf::PageTextBuilder::buildLines(blobs, attributesOf, spaceWidthOf);
    m_text->setModel(blobs, lines.baselines, lines.pageText);
    m_text->setPreparedForSearch(true);
    keepParsedContent();
}

void qbpdf::QBPDFPagePrivate::keepParsedContent()
{
    const auto document = m_page.pageDocument();
    if (const auto self = m_page.weak_from_this().lock(); self && document)
        PageHost::installed().keepParsedPage(*document, self, preparedMemoryBytes());
}

QString QBPDFPage::pageString() const
{
    const auto prepared = d->ensurePreparedForSearch();
    return d->text().string();
}

std::shared_ptr<QBPDFBaseline> QBPDFPage::splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                        const QList<std::shared_ptr<QBPDFTextBlob>> &run)
{
    return d->text().splitBaseline(baseline, run);
}

QString QBPDFPage::lastFontName() const
{
    return d->fonts().lastFontName();
}

void QBPDFPage::setLastFontName(const QString &name)
{
    d->fonts().setLastFontName(name);
}

std::optional<qbpdf::PlatformFont> QBPDFPage::lastFontMatch() const
{
    return d->fonts().lastFontMatch();
}

void QBPDFPage::setLastFontMatch(const std::optional<qbpdf::PlatformFont> &font)
{
    d->fonts().setLastFontMatch(font);
}
