/*
 * Passes graphics state changes to the page's content and works out the size at which text is
 * drawn.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "page/PageContent.h"

#include <cmath>

void QBPDFPage::pushGraphicsStateOnStack()
{
    d->content().pushGraphicsState();
}

void QBPDFPage::popGraphicsStateFromStack()
{
    d->content().popGraphicsState();
}

void QBPDFPage::handleTd(double tx, double ty)
{
    d->content().gstate()->moveToNextLine(tx, ty);
}

double QBPDFPage::fontSizeFromGraphicsState(const QBPDFGraphicsState *state)
{
    if (!state)
        return 0;
    // Text matrix first, then CTM: size 12 under scales 2 and 0.5 gives 12. The absolute value
    // below drops a vertical flip.
    const QTransform drawn = state->textMatrix() * state->CTM();
    return std::abs(double(state->TfontSize()) * drawn.m22());
}
