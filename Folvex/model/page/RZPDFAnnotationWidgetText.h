#pragma once

#include "model/page/FormFieldStandIn.h"

#include <QColor>
#include <QFont>

class QBPDFAnnotationWidgetText;

// A text form field on a page. Its value is drawn as the field's default appearance says: the
// font and colour of its "DA", aligned by its "Q", on one line or wrapped, over its background
// and inside its border; a field sized to fit
// (size 0) draws at the size that fits its value into its box. A password field draws bullets
// and never writes its value into the file: it holds it for the session only.
class RZPDFAnnotationWidgetText : public FormFieldStandIn
{
public:
    RZPDFAnnotationWidgetText(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidgetText> &widget,
                              const std::shared_ptr<RZImprintPageLink> &page);

    std::optional<QVariant> valueOrNil() const override;
    // The point size `text` is drawn at in this field, and the font (without a size).
    double fontSizeFor(const QString &text) const;
    QFont font() const;
    // The default appearance's colour (black without one).
    QColor textColor() const;

protected:
    void showValues(const QStringList &values, const std::optional<QString> &shown) override;

private:
    // Draws `shown`; stores `value` (a password field keeps it out of the file).
    void showText(const QString &value, const QString &shown);
    std::shared_ptr<QBPDFAnnotationWidgetText> textWidget() const;

    // A password field's value, kept out of the file.
    std::optional<QString> m_secret;
};
