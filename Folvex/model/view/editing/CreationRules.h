#pragma once

#include <memory>
#include <optional>

class RZPDFImprint;
class RZPDFPage;

// How an object drawn with a creation tool is finished at mouse-up: the highlighter's stroke
// off text is turned into a stamp that darkens what lies under it.
namespace CreationRules {

// The stamp a highlighter stroke off text becomes: locked, printable, subject "Highlight",
// blend mode Darken, the stroke at half opacity in its colour and width; none when the stroke
// has no page or no path.
std::shared_ptr<RZPDFImprint> highlightStamp(RZPDFImprint &stroke, const std::shared_ptr<RZPDFPage> &page);
}
