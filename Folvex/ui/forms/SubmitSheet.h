#pragma once

#include "model/forms/SubmitTarget.h"

#include <QDialog>

#include <memory>

class QBPDFAnnotationWidgetButtonSubmit;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class RZPDFDocument;

// The sheet that sets a submit button's target: an e-mail address or a URL (typing into either
// field chooses its kind) and whether the PDF and the document ID and title go with it.
class SubmitSheet : public QDialog
{
    Q_OBJECT
public:
    SubmitSheet(const SubmitTarget &shown, QWidget *parent);
    SubmitTarget target() const;

    // Shows the sheet for the button on `window`, with its target or else the sheet's last
    // contents; OK gives the button the new target and marks `document` (when given) edited.
    static void editButton(QBPDFAnnotationWidgetButtonSubmit &button, const std::shared_ptr<RZPDFDocument> &document,
                           QWidget *window);

private:
    QRadioButton *m_email;
    QRadioButton *m_url;
    QLineEdit *m_emailField;
    QLineEdit *m_urlField;
    QCheckBox *m_includePdf;
    QCheckBox *m_includeIDTitle;
};
