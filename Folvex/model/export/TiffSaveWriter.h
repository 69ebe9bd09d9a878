#pragma once

#include "model/document/SaveFormatWriter.h"
#include "model/export/PageImageSource.h"

#include <memory>

// The bytes of a TIFF save: every page drawn with its objects by the page image source at the
// plan's resolution, as one page of a multi-page TIFF (LZW), save progress posted before each
// page. Main thread.
class TiffSaveWriter : public SaveFormatWriter
{
public:
    explicit TiffSaveWriter(std::shared_ptr<const PageImageSource> pageImages);

    // None when a page cannot be drawn or the document has no pages.
    std::optional<QByteArray> write(RZPDFDocument &document, const SavePlan &plan, QString &reason) const override;

private:
    const std::shared_ptr<const PageImageSource> m_pageImages;
};
