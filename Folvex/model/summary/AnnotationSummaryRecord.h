#pragma once

#include <QDateTime>
#include <QString>

// The annotations pane's list a page object's class belongs in; classes never listed (call-outs,
// sounds, pop-ups, pictures …) belong in none, and subclasses of a listed class are not listed.
enum class AnnotationSummaryList { none, texts, notes, comments, links, highlights };

// What the annotations summary needs to know of one page object, taken from the page's
// page-object list by the document.
struct AnnotationSummaryRecord
{
    // The list the page object's class belongs in.
    AnnotationSummaryList list = AnnotationSummaryList::none;
    // A stamp that marks a highlight also follows the highlights switch.
    bool isStamp = false;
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
