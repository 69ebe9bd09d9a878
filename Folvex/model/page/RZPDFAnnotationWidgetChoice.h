#pragma once

#include "model/page/FormFieldStandIn.h"

class QBPDFAnnotationWidgetChoice;

// A choice form field on a page: a combo box or a list box. Its value travels as export values,
// several chosen items of a list box joined by "|" and stored in the file as an array of
// strings, one as a plain string. A combo box draws the name of its chosen option, a list box the
// rows that fit with the chosen ones marked; a value that is no option's shows as typed in a
// combo box and leaves a list box without a selection.
class RZPDFAnnotationWidgetChoice : public FormFieldStandIn
{
public:
    RZPDFAnnotationWidgetChoice(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetChoice> &widget,
                                const std::shared_ptr<RZImprintPageLink> &page);

    std::shared_ptr<QBPDFAnnotationWidgetChoice> choice() const;
    // The value that choosing the options at `rows` gives, as a click on them in a list does (a
    // single-selection field takes the first).
    QString valueOfRows(const QList<qsizetype> &rows) const;
    // The value as one string ("|" between several); empty without one.
    QString valueString() const;
    // The option names the field shows.
    QStringList shownTexts() const;

protected:
    void showValues(const QStringList &values, const std::optional<QString> &shown) override;
    // The field as choosing draws it, inside the field's frame.
    void drawWithoutAppearance(RZImprintDrawing &drawing) const override;
};
