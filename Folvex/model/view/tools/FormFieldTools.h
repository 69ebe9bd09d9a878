#pragma once

#include "model/imprints/ImprintKind.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QBPDFAnnotation;
class RZPDFImprint;
class RZPDFPage;

// The form tools' new fields: made at the press point with a name no field of the document has
// ("TextField1", "Checkbox2", …), grown by the drag like a box, and finished at the release
// with their kind's size and their first appearance. Not on the page until the view adds them.
class FormFieldTools
{
public:
    // The size of Helvetica new text fields write with.
    static constexpr double kTextFontSize = 12;

    static std::shared_ptr<RZPDFImprint> textField(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    // A text field as the tool makes it, under a name the caller has already chosen.
    static std::shared_ptr<RZPDFImprint> namedTextField(const std::shared_ptr<RZPDFPage> &page, QPointF start,
                                                        const QString &name);
    static std::shared_ptr<RZPDFImprint> checkBox(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> radioButton(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> comboBox(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> listBox(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> signatureField(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> submitButton(const std::shared_ptr<RZPDFPage> &page, QPointF start);

    // The page object over a new engine widget, its box `frame` (of no size at a press point).
    static std::shared_ptr<RZPDFImprint> placedField(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &widget,
                                                     const std::shared_ptr<RZPDFPage> &page, const QRectF &frame);

    // Points between a new check box or radio button and its label.
    static constexpr double kLabelGap = 4;
    // The label reaches at least this far right of the box.
    static constexpr double kLeastLabelReach = 84;

    // The release: a field clicked without a drag (`drawn` false) takes its kind's size with
    // its top left at the press point; check boxes and radio buttons are square, a signature
    // field at least 120 × 36, a submit button no smaller than 17 points each way (else 64 ×
    // 24). Then the field draws its first appearance. Answers what joins the page with it: a
    // check box or radio button gets a text label on its right, reaching as far as the drag
    // went past the square (at least 84 points), in line with the box.
    static QList<std::shared_ptr<RZPDFImprint>> finish(RZPDFImprint &field, bool drawn);
};
