#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "page/PageContent.h"

#include <cmath>

void QBPDFPage::pushGraphicsStateOnStack()
{
    m_content->pushGraphicsState();
}

void QBPDFPage::popGraphicsStateFromStack()
{
    m_content->popGraphicsState();
}

void QBPDFPage::handleTd(double tx, double ty)
{
    m_content->gstate()->moveToNextLine(tx, ty);
}

double QBPDFPage::fontSizeFromGraphicsState(const QBPDFGraphicsState *state)
{
    if (!state)
        return 0;
    const QTransform drawn = state->textMatrix() * state->CTM();
    return std::abs(double(state->TfontSize()) * drawn.m22());
}
