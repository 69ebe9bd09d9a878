#pragma once

#include "model/controls/HighlightColors.h"
#include "model/view/editing/TextMarkup.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

class UserDefaults;

// What an item of a highlight menu marks text with. A colour item (its index among the highlight
// colours) highlights in that colour; the underline, strike-out and squiggly items (tags 5000,
// 5001, 5002) mark in the colour the highlighter keeps for each of them. The editing bar, the
// Edit menu and the find bar mark this way. Widget-free.
struct MarkupChoice
{
    TextMarkup::Kind kind = TextMarkup::Kind::highlight;
    QBPDFColor color = QBPDFColor::yellowColor();

    // The kind an item's tag names: highlight below 5000 and for tags no kind has.
    static TextMarkup::Kind kindForTag(int tag);
    // The tag of a kind's item; 0 for highlight, which has colour items instead.
    static int tagForKind(TextMarkup::Kind kind);
    // `item` is a colour index (0 to 6) or a kind's tag; an index past the colours reads as the last.
    static MarkupChoice forItem(int item, UserDefaults &defaults, const HighlightColors::CustomColors &custom);
    // A kind in its colour: highlights in the default highlight colour.
    static MarkupChoice forKind(TextMarkup::Kind kind, UserDefaults &defaults,
                                const HighlightColors::CustomColors &custom);
};
