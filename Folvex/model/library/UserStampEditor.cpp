/*
 * Maps the editor's look and colour tags to stamp types and colours and back, and builds the stamp
 * from them. Preview and store both pass the label with the names of the current type and colour
 * to StampStore, so the image shows what would be stored. Preview only renders the returned bytes
 * and enters nothing in a store.
 */
#include "model/library/UserStampEditor.h"

#include "model/library/LibraryItemFile.h"
#include "model/library/StampStore.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>

#include <QVariantMap>
#include <cmath>

namespace {

constexpr int kFirstUserType = 35;
constexpr int kLookCount = 3;
constexpr int kColorCount = 6;
constexpr int kFallback = 2;

} // namespace

int UserStampEditor::stampTypeFromTypeTag(int tag)
{
    // Tag 1 gives type 36; an unknown tag such as 7 falls back to 2 and gives 37.
    return kFirstUserType + (tag >= 0 && tag < kLookCount ? tag : kFallback);
}

int UserStampEditor::typeTagFromStampType(int type)
{
    const int tag = type - kFirstUserType;
    return tag >= 0 && tag < kLookCount ? tag : kFallback;
}

int UserStampEditor::stampColorFromColorTag(int tag)
{
    return tag >= 0 && tag < kColorCount ? tag : kFallback;
}

int UserStampEditor::colorTagFromStampColor(int color)
{
    return color >= 0 && color < kColorCount ? color : kFallback;
}

void UserStampEditor::setLabel(const QString &label)
{
    m_label = label.left(kMaximumLabelLength);
}

QImage UserStampEditor::preview(double pixelRatio, const QString &title) const
{
    if (m_label.isEmpty())
        return {};
    const QVariantMap entry{{QStringLiteral("label"), m_label},
                            {QStringLiteral("type"), QBPDFAnnotationStamp::nameForStampType(quint8(stampType()))},
                            {QStringLiteral("color"), QBPDFAnnotationStamp::nameForStampColor(quint8(stampColor()))}};
    const QByteArray data = StampStore::stampData(entry, title);
    // The ratio is rounded up to a whole number of at least 1: 1.25 gives 2, so 48 pixels.
    const int height = kPreviewHeight * std::max(1, int(std::ceil(pixelRatio)));
    return data.isEmpty() ? QImage() : LibraryItemFile::thumbnailOfData(data, height);
}

bool UserStampEditor::store(StampStore &stamps, QString *error) const
{
    return stamps.addStamp(m_label, QBPDFAnnotationStamp::nameForStampType(quint8(stampType())),
                           QBPDFAnnotationStamp::nameForStampColor(quint8(stampColor())), error);
}
