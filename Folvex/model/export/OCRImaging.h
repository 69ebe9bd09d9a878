#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <functional>

class RZPDFPage;

// The arithmetic of page bitmaps for text recognition and image export, and the test of whether
// a page is worth recognising. The drawing itself is the render layer's (PageImaging); this
// part needs no renderer and runs on any thread.
namespace OCRImaging {

// Recognition needs no more than 8.5 inches at 300 dots per inch.
inline constexpr float limitedWidth = 2550;
// A page is a candidate when its image coverage times its proportion of black stays below this.
inline constexpr float candidateThreshold = 0.26f;
// Coverage must pass this for a page to be rendered and judged at all.
inline constexpr float coverageThreshold = 0.6f;
// Pages smaller than this (points) get no verdict.
inline constexpr double smallestWidth = 216;
inline constexpr double smallestHeight = 72;

// The size in pixels of a bitmap of `bounds` at `dotsPerInch`, and the scale (pixels per point)
// to draw at: with `limitSize`, no wider than limitedWidth (2550, or 2549 where single precision
// rounds short).
struct BitmapGeometry
{
    QSize pixels;
    float scale = 1;
};
BitmapGeometry bitmapGeometry(QSizeF bounds, float dotsPerInch, bool limitSize);

// The image format for `bits` per pixel: 32 RGB with alpha, 24 RGB, 8 grey, 1 one bit; invalid
// for other depths.
QImage::Format formatForBits(int bits);

// 1 ÷ (the bytes of the bitmap ÷ its zero bytes, a whole quotient): 1, 1/2, 1/3 …; 0 when no
// byte is zero. Counts the bytes of every row as stored (the row padding too).
float proportionBlack(const QImage &image);

// What the candidate test concluded.
enum class Candidate { yes, no, undecided };
// Whether a page is worth recognising: not when it has text or its images cover 60 % of it or
// less; no verdict for a page under 216 × 72 points; else when coverage × proportion of black
// of its grey rendering (asked only then) is below 0.26.
Candidate candidateVerdict(bool hasText, QSizeF bounds, float imageCoverage,
                           const std::function<float()> &renderedProportionBlack);
// The share of the page that its pictures and content images cover (summed, so overlapping
// ones count twice). Makes the content-image proxies of the page. Main thread.
float imageCoverage(RZPDFPage &page);
// Whether the engine page has any line of text (prepares its text).
bool hasText(RZPDFPage &page);
// The bits per pixel to recognise the page at: 32 for a page with text or any colour image,
// else 8. A picture object whose own page does not hold exactly one image counts as colour.
// Main thread.
int preferredOCRBitDepth(RZPDFPage &page);

} // namespace OCRImaging
