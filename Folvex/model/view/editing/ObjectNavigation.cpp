/*
 * Carries out jumps to an object in a fixed order: close editors and drop the text selection, show
 * the page, switch the tool, then select the object. A jump to text goes on to open the object's
 * editor, which must happen before the character range is set in it.
 */
#include "model/view/editing/ObjectNavigation.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/tools/ToolRegistry.h"

void ObjectNavigation::clearSelections()
{
    PageViewContext &context = m_dispatch.context();
    if (m_dispatch.textSelection().hasTextSelection())
        m_dispatch.textSelection().selectNoneText();
    context.resignViews();
    context.setNeedsDisplay();
}

void ObjectNavigation::goToObject(qsizetype page, const std::shared_ptr<RZPDFImprint> &imprint)
{
    clearSelections();
    m_dispatch.context().goToPage(page);
    m_dispatch.setPaletteItemSelects();
    m_dispatch.selection().select({imprint});
}

void ObjectNavigation::goToText(qsizetype page, qbpdf::Range chars, const std::shared_ptr<RZPDFImprint> &imprint,
                                bool open)
{
    PageViewContext &context = m_dispatch.context();
    clearSelections();
    context.goToPage(page);
    context.setImprintFocus(nullptr);
    m_dispatch.selection().selectNone();
    // `imprint` must not be null. The kind decides the tool here, while the class decides below
    // whether there is text to select.
    const bool textBox = imprint->kind() == ImprintKind::textBox || imprint->kind() == ImprintKind::freeText;
    if (open && !textBox)
        m_dispatch.setPaletteItem(ToolRegistry::selectText);
    else
        m_dispatch.setPaletteItemSelects();
    m_dispatch.selection().select({imprint});
    if (!std::dynamic_pointer_cast<RZPDFTextImprint>(imprint))
        return;
    // No real press stands behind this, so the corner of the bounds and a default event take its
    // place.
    context.assignViews(imprint, page, imprint->geometry().bounds().topLeft(), PointerEvent());
    context.selectRangeInEditor(chars);
}
