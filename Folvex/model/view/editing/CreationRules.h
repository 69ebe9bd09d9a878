#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <memory>
#include <optional>

class RZPDFImprint;
class RZPDFPage;

// How an object drawn with a creation tool is finished at mouse-up: the highlighter's stroke
// off text is turned into a stamp that darkens what lies under it.
namespace CreationRules {

// The stamp a highlighter stroke off text becomes: locked, printable, subject "Highlight",
// blend mode Darken, the stroke 8 points wide in `color` at half opacity; none when the stroke
// has no page or no path.
std::shared_ptr<RZPDFImprint> highlightStamp(RZPDFImprint &stroke, const std::shared_ptr<RZPDFPage> &page,
                                             const QBPDFColor &color);
}
