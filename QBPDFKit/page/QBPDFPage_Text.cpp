#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/support/NotificationCenter.h>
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
    std::lock_guard parsing(m_content->parseLock());
    if (m_text->preparedForSearch())
        return;
    prepareContentModel();
    auto blobs = pageTextBlobs();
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
        const double size = fontSizeFromGraphicsState(&state);
        const std::shared_ptr<QBPDFFont> lookedUpFont = fonts.fontNamed(state.Tfont());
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
        return qbpdf::WordSpacing::spaceWidthOnPage(blob, fonts.fontNamed(blob.gstate().Tfont()).get());
    };
    auto lines = qbpdf::PageTextBuilder::buildLines(blobs, attributesOf, spaceWidthOf);
    m_text->setModel(blobs, lines.baselines, lines.pageText);
    m_text->setPreparedForSearch(true);
    keepParsedContent();
}

void QBPDFPage::keepParsedContent()
{
    const auto document = pageDocument();
    if (const auto self = weak_from_this().lock(); self && document)
        qbpdf::PageHost::installed().keepParsedPage(*document, self, preparedMemoryBytes());
}

QString QBPDFPage::pageString() const
{
    return m_text->string();
}

std::shared_ptr<qbpdf::AttributedString> QBPDFPage::richPageString() const
{
    return m_text->pageText();
}

void QBPDFPage::setPageAttributedString(const std::shared_ptr<qbpdf::AttributedString> &pageText)
{
    m_text->setPageText(pageText);
    // Both posted on the calling thread, after the locks are released.
    qbpdf::NotificationCenter::defaultCenter().post(u"pageString"_s, shared_from_this());
    qbpdf::NotificationCenter::defaultCenter().post(u"richPageString"_s, shared_from_this());
}

std::shared_ptr<QBPDFBaseline> QBPDFPage::splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                        const QList<std::shared_ptr<QBPDFTextBlob>> &run)
{
    return m_text->splitBaseline(baseline, run);
}

QString QBPDFPage::lastFontName() const
{
    return m_fonts->lastFontName();
}

void QBPDFPage::setLastFontName(const QString &name)
{
    m_fonts->setLastFontName(name);
}

std::optional<qbpdf::PlatformFont> QBPDFPage::lastFontMatch() const
{
    return m_fonts->lastFontMatch();
}

void QBPDFPage::setLastFontMatch(const std::optional<qbpdf::PlatformFont> &font)
{
    m_fonts->setLastFontMatch(font);
}
