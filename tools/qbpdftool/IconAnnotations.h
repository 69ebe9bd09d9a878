#pragma once

#include "AnnotationDrawing.h"

#include <memory>

class QBPDFAnnotation;
class QBPDFPage;

// The kinds whose appearance the engine makes itself: "stamp" (a stamp type named by the text,
// else a user-defined stamp labelled with it, in the stamp colour whose ink is nearest the
// colour asked), "note" (its icon at the rectangle's corner, its text in a pop-up) and
// "caret". None for another kind.
std::shared_ptr<QBPDFAnnotation> makeIconAnnotation(const AnnotationDrawing &drawing,
                                                    const std::shared_ptr<QBPDFPage> &page);
