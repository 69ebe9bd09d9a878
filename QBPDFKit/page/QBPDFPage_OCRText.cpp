/*
 * Looks for invisible text on the page, gives out its images and offers two helpers, one for font
 * names and one for bitmaps. The text and image queries prepare the page for search on demand,
 * because the lists they read come from that step.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "images/SampleBitmap.h"
#include "page/PageContent.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 kInvisibleTextMode = 3;

}

bool QBPDFPage::containsOCRText()
{
    if (!preparedForSearch())
        prepareForSearch();
    for (const auto &blob : pageTextBlobs()) {
        // Zero ca is enough alone, while the invisible mode also needs some text. An empty string
        // by itself does not count here, unlike in isInvisible() of the OCR layer.
        if (blob->gstate().ca() == 0 || (blob->gstate().Tmode() == kInvisibleTextMode && !blob->string().isEmpty()))
            return true;
    }
    return false;
}

QList<std::shared_ptr<QBPDFImage>> QBPDFPage::images()
{
    if (!preparedForSearch())
        prepareForSearch();
    return pageImages();
}

void QBPDFPage::setPageImages(const QList<std::shared_ptr<QBPDFImage>> &images)
{
    d->content().setImages(images);
    // Posted after the list is stored, so observers that read it back get the new images.
    qbpdf::NotificationCenter::defaultCenter().post(QStringLiteral("images"), shared_from_this());
}

QString QBPDFPage::randomFontName()
{
    auto *random = QRandomGenerator::global();
    QString name(1, QChar(u'A' + random->bounded(26)));
    for (int index = 0; index < 4; ++index) {
        // Draws 0 to 25 give letters and 26 to 35 digits, so 30 gives '4'. The first character is
        // always a letter. Nothing here checks the name against those in use.
        const int draw = int(random->bounded(36));
        name.append(draw < 26 ? QChar(u'A' + draw) : QChar(u'0' + (draw - 26)));
    }
    return name;
}

std::optional<QImage> QBPDFPage::bitmapFromImage(const std::shared_ptr<QBPDFObjectStream> &image)
{
    const auto decoded = image ? image->decodedData() : nullptr;
    return qbpdf::SampleBitmap::bitmap(image ? image->dictionary() : nullptr, decoded ? decoded->data() : QByteArray());
}
