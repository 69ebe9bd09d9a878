#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/graphics/QBPDFGraphicsState.h>

#include <cmath>

void QBPDFPage::pushGraphicsStateOnStack()
{
    m_gstateStack.append(m_gstate);
    m_gstate = std::make_shared<QBPDFGraphicsState>(*m_gstate);
}

void QBPDFPage::popGraphicsStateFromStack()
{
    if (m_gstateStack.isEmpty())
        return;
    m_gstate = m_gstateStack.takeLast();
}

void QBPDFPage::handleTd(double tx, double ty)
{
    m_gstate->moveToNextLine(tx, ty);
}

double QBPDFPage::fontSizeFromGraphicsState(const QBPDFGraphicsState *state)
{
    if (!state)
        return 0;
    const QTransform drawn = state->textMatrix() * state->CTM();
    return std::abs(double(state->TfontSize()) * drawn.m22());
}
