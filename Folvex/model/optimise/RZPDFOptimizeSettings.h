#pragma once

#include <optional>
#include <variant>

// How Save Optimized recompresses the images of one colour class.
namespace ImageFormat {
// Recompress as JPEG only images that are JPEG (or JPEG 2000) already, at this quality (0 to 100).
struct keep
{
    int quality = 59;
};
// Recompress every image of the class as JPEG at this quality.
struct jpeg
{
    int quality = 59;
};
// No JPEG recompression.
struct lossless
{
};
} // namespace ImageFormat
using RZPDFImageFormat = std::variant<ImageFormat::keep, ImageFormat::jpeg, ImageFormat::lossless>;

// The choices of the Save Optimized dialog. A class whose target resolution is absent is not
// resampled; one that has one is resampled when its images reach the class's threshold.
struct RZPDFOptimizeSettings
{
    std::optional<int> colorToDPI;
    int colorAboveDPI = 0;
    RZPDFImageFormat colorFormat = ImageFormat::lossless{};
    std::optional<int> grayToDPI;
    int grayAboveDPI = 0;
    RZPDFImageFormat grayFormat = ImageFormat::lossless{};
    std::optional<int> monochromeToDPI;
    int monochromeAboveDPI = 0;
    // Strip metadata, page thumbnails and other applications' private page data.
    bool removeMetadata = false;
    // Change each image on a copy and keep the result only when it is smaller.
    bool optimizeIfSaving = false;
};

// How a run of the optimisation ended.
enum class OptimizationResult { finished, cancelled, notSmaller };
