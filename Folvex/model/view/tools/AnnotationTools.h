#pragma once

#include <QList>
#include <QPointF>
#include <memory>

class RZPDFImprint;
class RZPDFPage;

// The objects the annotation and text tools make at the press point, marked as being created
// and not yet on the page: a text box, a note, a comment (a FreeText annotation), a comment
// with a cloudy border, a link of the kind last confirmed in the link sheet, and a Line
// annotation from the point to itself.
class AnnotationTools
{
public:
    // The width of the border a new link is drawn with, in its link colour.
    static constexpr double kLinkBorderWidth = 1;
    // The length a line clicked without a drag takes, to the right of the click.
    static constexpr double kClickedLineLength = 96;

    static std::shared_ptr<RZPDFImprint> textBox(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> note(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> comment(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> cloud(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> link(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> line(const std::shared_ptr<RZPDFPage> &page, QPointF start);

    // The release of a text box or comment: one clicked without a drag takes the size of its
    // text, hanging from the press point; one drawn keeps its width and wraps its lines in it.
    static QList<std::shared_ptr<RZPDFImprint>> finishText(RZPDFImprint &text, bool drawn);
    // A note keeps its icon's size where it was made.
    static QList<std::shared_ptr<RZPDFImprint>> finishNote(RZPDFImprint &note, bool drawn);
    // A line clicked without a drag runs kClickedLineLength to the right.
    static QList<std::shared_ptr<RZPDFImprint>> finishLine(RZPDFImprint &line, bool drawn);
};
