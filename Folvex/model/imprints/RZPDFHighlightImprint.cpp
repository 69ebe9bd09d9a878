/*
 * Turns a stroke into one that multiplies with the page beneath it and adds its own entry to the
 * dictionary the stroke stores. When an object comes without a path, its bounds serve as a
 * rectangular one.
 */
#include "model/imprints/RZPDFHighlightImprint.h"

#include "model/imprints/RZBezierShapes.h"

#include <QBPDFKit/page/QBPDFImprint.h>

using namespace Qt::StringLiterals;

RZPDFHighlightImprint::RZPDFHighlightImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                             const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFStrokeImprint(pdfImprint, page)
{
    capabilitiesToFill().isUsedWithGuides = false;
    // It multiplies with the page beneath also where the page draws it.
    capabilitiesToFill().compositionOperation = ImprintCapabilities::kMultiply;
}

std::shared_ptr<RZPDFHighlightImprint> RZPDFHighlightImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                                          const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFHighlightImprint>(new RZPDFHighlightImprint(engineOrBlank(pdfImprint), page));
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFHighlightImprint::makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    // The new object starts without a page link, unlike one made by imprintWith.
    return std::shared_ptr<RZPDFHighlightImprint>(new RZPDFHighlightImprint(engineOrBlank(pdfImprint), nullptr));
}

RZBezierPath RZPDFHighlightImprint::bezierPath()
{
    const auto dictionary = pdfImprint() ? pdfImprint()->dictionary() : std::nullopt;
    // The rectangle is made only when no paths are set and the dictionary has no path entry
    // either, so a path from the file is not replaced. It is stored rather than just returned, so
    // that bezierPaths() can find it.
    if (!storedPaths() && !(dictionary && dictionary->contains(QString::fromLatin1(kPathKey))))
        setStoredPaths(QList<RZBezierPath>{RZBezierShapes::bezierPathWithRect(geometry().bounds())});
    const QList<RZBezierPath> paths = bezierPaths();
    return paths.isEmpty() ? RZBezierPath() : paths.first();
}

QVariantMap RZPDFHighlightImprint::storedDictionary() const
{
    QVariantMap dictionary = RZPDFStrokeImprint::storedDictionary();
    dictionary.insert(u"highlight"_s, u"highlight"_s);
    return dictionary;
}
