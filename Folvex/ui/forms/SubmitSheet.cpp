/*
 * Lets the user choose where a submit button sends its form and what goes with it. editButton is
 * the way in: it reads the button into a SubmitTarget, shows the sheet and, on OK, writes the
 * sheet's target back to the button. The constructor fills the widgets from a target and target()
 * reads them back, so a new field has to be added to both. The last accepted target is kept while
 * the program runs and passed along when the next button is read.
 */
#include "ui/forms/SubmitSheet.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// What the sheet showed last: it keeps it for a button without a target.
SubmitTarget &lastShown()
{
    // One target is shared by the sheets of all windows; before the first OK it is a default
    // SubmitTarget.
    static SubmitTarget last;
    return last;
}

} // namespace

SubmitSheet::SubmitSheet(const SubmitTarget &shown, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Submit Form"));
    auto *grid = new QGridLayout;
    m_email = new QRadioButton(tr("E-mail:"), this);
    m_email->setObjectName(u"emailButton"_s);
    m_url = new QRadioButton(tr("URL:"), this);
    m_url->setObjectName(u"urlButton"_s);
    // Neither may be on: the group only keeps one of them on.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_email);
    kinds->addButton(m_url);
    m_emailField = new QLineEdit(shown.email, this);
    m_emailField->setObjectName(u"emailField"_s);
    m_urlField = new QLineEdit(shown.url, this);
    m_urlField->setObjectName(u"urlField"_s);
    // With another type both buttons start off. Once one is on, the exclusive group lets the user
    // switch but not turn both off again, so target() gives none only when no kind was ever
    // chosen.
    m_email->setChecked(shown.type == SubmitTarget::Type::email);
    m_url->setChecked(shown.type == SubmitTarget::Type::url);
    // Typing into a field chooses its kind; choosing a kind goes to its field.
    connect(m_emailField, &QLineEdit::textEdited, m_email, [this] { m_email->setChecked(true); });
    connect(m_urlField, &QLineEdit::textEdited, m_url, [this] { m_url->setChecked(true); });
    // clicked is not sent by setChecked(), so a kind chosen by typing doesn't come through here,
    // and the focus stays in the field being typed in.
    connect(m_email, &QRadioButton::clicked, m_emailField, qOverload<>(&QWidget::setFocus));
    connect(m_url, &QRadioButton::clicked, m_urlField, qOverload<>(&QWidget::setFocus));
    grid->addWidget(m_email, 0, 0);
    grid->addWidget(m_emailField, 0, 1);
    grid->addWidget(m_url, 1, 0);
    grid->addWidget(m_urlField, 1, 1);
    m_includePdf = new QCheckBox(tr("Include the PDF"), this);
    m_includePdf->setObjectName(u"includePDFCheckbox"_s);
    m_includePdf->setChecked(shown.includePdf);
    m_includeIDTitle = new QCheckBox(tr("Include the document ID and title"), this);
    m_includeIDTitle->setObjectName(u"includeIDTitleCheckbox"_s);
    m_includeIDTitle->setChecked(shown.includeIDTitle);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(m_includePdf);
    column->addWidget(m_includeIDTitle);
    column->addWidget(buttons);
}

SubmitTarget SubmitSheet::target() const
{
    SubmitTarget chosen;
    chosen.type = m_email->isChecked() ? SubmitTarget::Type::email
                  : m_url->isChecked() ? SubmitTarget::Type::url
                                       : SubmitTarget::Type::none;
    // Both texts are taken whatever the kind, so an address typed for the other kind is still
    // there in the remembered target.
    chosen.email = m_emailField->text();
    chosen.url = m_urlField->text();
    chosen.includePdf = m_includePdf->isChecked();
    chosen.includeIDTitle = m_includeIDTitle->isChecked();
    return chosen;
}

void SubmitSheet::editButton(QBPDFAnnotationWidgetButtonSubmit &button, const std::shared_ptr<RZPDFDocument> &document,
                             QWidget *window)
{
    // exec() below runs a nested event loop, so the button, held by reference, has to stay alive
    // until the sheet closes.
    SubmitSheet sheet(SubmitTarget::of(button.submitURLString(), button.FolvexFlags(), lastShown()), window);
    sheet.setWindowModality(Qt::WindowModal);
    // Cancel leaves the button, the remembered target and the document's edited state as they
    // were.
    if (sheet.exec() != QDialog::Accepted)
        return;
    lastShown() = sheet.target();
    lastShown().applyTo(button);
    // OK marks the document edited even when nothing in the sheet was changed. Without a document
    // the button is still updated.
    if (document)
        document->setDocumentEdited(true);
}
