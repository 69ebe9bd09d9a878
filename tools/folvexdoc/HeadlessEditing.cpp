/*
 * Sets up a page view with the edit tool chosen and the wanted page in view, and turns index lists
 * into that page's objects.
 */
#include "HeadlessEditing.h"

#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/page/RZPDFPage.h"

// The order of the members matters: dispatch is built on view, and commands on both.
HeadlessEditing::HeadlessEditing(const OpenedDocument &opened, qsizetype pageNumber, ContentImages images)
    : view(opened.document, 1, EditingSettings()), dispatch(view),
      page(images == ContentImages::atOnce ? ImprintArgs::page(*opened.document, pageNumber)
                                           : ImprintArgs::unpreparedPage(*opened.document, pageNumber)),
      commands(view, dispatch.selection(), dispatch.toolState())
{
    dispatch.setPaletteItem(ToolState::edit);
    view.setFirstPageInView(pageNumber - 1);
}

QList<std::shared_ptr<RZPDFImprint>> HeadlessEditing::objects(const QString &indexes) const
{
    // Content images must join the page's objects before any index is looked up, since they count
    // in the numbering.
    page->processEmbeddedImages();
    QList<std::shared_ptr<RZPDFImprint>> chosen;
    for (const QString &word : indexes.split(u',')) {
        bool ok = false;
        const qsizetype index = word.toLongLong(&ok);
        // An empty word, as in "1,,3", fails here too.
        if (!ok)
            throw DocFailure{QStringLiteral("The page has no object %1.").arg(word)};
        chosen.append(ImprintArgs::imprint(*page, index));
    }
    return chosen;
}
