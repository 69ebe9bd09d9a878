#pragma once

#include <QDateTime>
#include <QString>

// What the annotations summary needs to know of one page object, taken from the page's
// page-object list by the document.
struct AnnotationSummaryRecord
{
    // The page object's exact class name ("RZPDFAnnotationText", "RZPDFTextImprint" …).
    QString className;
    // The text the object shows in lists; an object without one is not listed.
    QString listText;
    // Whether the object has an engine object; one without takes a number but makes no entry.
    bool hasEngineObject = true;
    // Whether the engine object is an annotation, and then its type name, subject and
    // modification date.
    bool isAnnotation = false;
    QString annotationTypeName;
    QString subject;
    QDateTime modified;
    // The engine object's title (its author), empty when it has none.
    QString title;
};

// The annotations pane's switches for the kinds of objects it shows, which the summary follows.
struct AnnotationsSummaryVisibility
{
    bool showTexts = true;
    bool showNotes = true;
    bool showComments = true;
    bool showLinks = true;
    bool showHighlights = true;
};
