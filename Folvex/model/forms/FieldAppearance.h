#pragma once

#include <QHash>
#include <QStringList>

class QBPDFAnnotation;
class QBPDFAnnotationWidget;
class QBPDFAnnotationWidgetChoice;
class QBPDFPage;

// Whether the file gives a form field an appearance, and what a choice field stored without one
// shows as this application draws it (the engine draws the other kinds), read from the engine
// fields alone, so that the office conversion helper reads a page's fields as the window does.
class FieldAppearance
{
public:
    // The rows a list box shows: from `top` to before `end`, each `rowHeight` points tall.
    struct Rows
    {
        qsizetype top = 0;
        qsizetype end = 0;
        double rowHeight = 0;
    };

    // Whether the file gives the engine widget a normal appearance it is drawn with (not one
    // the form asks readers to make again).
    static bool hasNormal(const QBPDFAnnotationWidget &widget);
    // The rows a list box of `height` points shows, inset by 2 points, each in the field's size
    // (12 points without one), its first chosen row in view.
    static Rows shownRows(const QBPDFAnnotationWidgetChoice &choice, double height);
    // The lines the field shows while the file gives it no normal appearance (the chosen option
    // of a combo box, the rows of a list box that fit); none when it has one.
    static QStringList choiceLines(const QBPDFAnnotationWidgetChoice &choice);
    // Those lines of each choice field of the page, as qbpdf::shownTextRuns takes them.
    static QHash<const QBPDFAnnotation *, QStringList> choiceLinesOfPage(QBPDFPage &page);
};
