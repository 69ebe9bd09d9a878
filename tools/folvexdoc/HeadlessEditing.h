#pragma once

#include "HeadlessPageView.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/view/editing/MouseDispatch.h"

#include <QList>
#include <memory>

struct OpenedDocument;
class RZPDFImprint;
class RZPDFPage;

// The page view without a screen, ready to edit page N (from 1) of an opened document: the edit
// tool chosen, the page in view with its content images among its objects (numbered as the
// imprints command prints them), and the view's object commands.
struct HeadlessEditing
{
    // When the page's content images join its objects: at once, or only once objects are
    // chosen by index (reading them lays out the page's text, which a command that picks no
    // object does without).
    enum class ContentImages { atOnce, whenChosen };

    HeadlessEditing(const OpenedDocument &opened, qsizetype pageNumber, ContentImages images = ContentImages::atOnce);

    // The page's objects of a list of indexes ("1,3", from 1); a failure for one it lacks.
    QList<std::shared_ptr<RZPDFImprint>> objects(const QString &indexes) const;

    HeadlessPageView view;
    MouseDispatch dispatch;
    std::shared_ptr<RZPDFPage> page;
    ObjectEditCommands commands;
    // After each nudge the guides the window would flash are looked for and printed.
    bool flashGuides = true;
};
