#pragma once

#include "content/ContentSink.h"

#include <vector>

class QBPDFPage;

namespace qbpdf {

// The page as the consumer of its own content: the parser works on the page's graphics state
// and stack, and the page keeps what the content shows (its text blobs, images and fonts) and
// learns what it holds (JBIG2 images, transparency groups). Lives for one parse of the page.
class PageContentSink final : public ContentSink
{
public:
    explicit PageContentSink(QBPDFPage &page) : m_page(page) {}

    DisplaySpace displaySpace() override;
    std::shared_ptr<qbpdf::IndirectObjectHolder> objectHolder() override;
    QBPDFObjectPtr inheritedResources() override;
    quint32 pageNumber() const override;
    void contentRead(quint64 length) override;
    void contentUndecodable() override;
    void parseTreeBuilt(quint64 bytes) override;

    QBPDFGraphicsState &graphicsState() override;
    void saveGraphicsState() override;
    void restoreGraphicsState() override;
    void fontSelected(const QString &name, const QBPDFObjectPtr &font) override;
    QString fontKey(const QString &resourceName) const override;

    std::shared_ptr<QBPDFTextBlob> showText(const std::shared_ptr<QBPDFObjectStream> &stream, Range range,
                                            QByteArrayView data) override;
    void imageDrawn(const std::shared_ptr<QBPDFImage> &image) override;
    // The page keeps paths only in its content structure.
    void pathPainted(const std::shared_ptr<QBPDFContentPath> &) override {}
    void beginForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form) override;
    void softMaskSet(const std::shared_ptr<QBPDFObjectStream> &group) override;
    void endForm(const std::shared_ptr<QBPDFObjectStream> &form) override;

private:
    QBPDFPage &m_page;
    // For each form being read, the prefix of its own fonts' keys; empty where the form uses
    // the page's resources.
    std::vector<QString> m_fontPrefixes;
};

} // namespace qbpdf
