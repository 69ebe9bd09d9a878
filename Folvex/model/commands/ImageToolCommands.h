#pragma once

#include "model/images/ImageOps.h"
#include "model/view/editing/ObjectSelection.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;
class UserDefaults;
namespace qbpdf {
class UndoManager;
}

// The image tools on picture objects: crop, adjust, resample and make transparent, for one
// picture, every picture of its page or of its document. Each run is one undo step whose
// pictures change through ImageObjectCommands::changeImageRepForImprint; images of the page
// content become picture objects first. Pictures larger than the pixel budget are not decoded.
// Widget-free. Main thread.
class ImageToolCommands
{
    Q_DECLARE_TR_FUNCTIONS(ImageToolCommands)
public:
    enum class Scope { Image, Page, Document };
    using Operation = std::function<QImage(const QImage &)>;
    using Items = QList<std::shared_ptr<RZPDFImprint>>;

    // The most pixels a picture the tools decode may have: the setting "imageToolMegapixels"
    // in millions, 100 by default.
    static inline const QString pixelBudgetKey = QStringLiteral("imageToolMegapixels");
    static constexpr qint64 kDefaultPixelBudget = 100'000'000;
    static qint64 pixelBudget(const UserDefaults &defaults);
    // Whether the picture's pixels are within `budget`, without decoding them.
    static bool withinBudget(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget);
    // The picture's pixels as pixelsOf gives them, or none, without decoding them, when they are
    // over `budget`: a content image's data is read once for both.
    static std::optional<QImage> pixelsWithin(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget);
    // The same as a reading to decode on any thread (ImprintContent::imageRepReading and, for a
    // masked picture, ImprintImage::maskedPixelsReading): empty when the pixels are over `budget`
    // or the picture has no content.
    static std::function<QImage()> pixelReadingWithin(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget);
    // The message for a picture over the budget.
    static QString tooLargeMessage(qint64 budget);

    // The pixels of a picture object or of an image of the page content, at most `budget`.
    static QImage pixelsOf(const std::shared_ptr<RZPDFImprint> &imprint, qint64 budget = kDefaultPixelBudget);
    // The pictures a tool on `imprint` changes: it alone, or the pictures of its page or document
    // (content images included), each page's from the last to the first.
    static Items targets(const std::shared_ptr<RZPDFImprint> &imprint, Scope scope);
    // Runs `operation` over each target's picture as one step named `name` (an ImageToolRun run
    // to its end); a picture the operation cannot change (a null result) or over the budget is
    // left alone. The objects changed, in order. `jpegQuality` below 100 stores each result as a
    // JPEG of that quality (not for 1-bit results).
    static Items apply(qbpdf::UndoManager &undo, const Items &targets, const Operation &operation, const QString &name,
                       QPointer<ObjectSelection> selection = nullptr, int jpegQuality = 100,
                       qint64 budget = kDefaultPixelBudget);
    // One picture's share of a run, within the undo group open: the picture object now showing
    // `result`, the operation's output, or none when the operation gave nothing (a null result).
    static std::shared_ptr<RZPDFImprint> applyTo(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &target,
                                                 const QImage &result, QPointer<ObjectSelection> selection,
                                                 int jpegQuality);

    // Cuts the picture to `selection` (page space), which keeps its place, or with `scaleToFit`
    // fills the old frame. None, nothing changed, when the rectangle misses the picture.
    static std::shared_ptr<RZPDFImprint> crop(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &imprint,
                                              const QRectF &selection, bool scaleToFit,
                                              QPointer<ObjectSelection> objects = nullptr,
                                              qint64 budget = kDefaultPixelBudget);

    static QString cropName();
    static QString adjustName();
    static QString resampleName();
    static QString makeTransparentName();
};
