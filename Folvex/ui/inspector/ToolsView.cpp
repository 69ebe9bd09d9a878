/*
 * Edits the form field that is selected on a page. A selection change enters through
 * updateWithSelection, which keeps the view and the single named field, fills the name box and
 * passes the whole selection on to the form controls. Typing runs the repeated-name test for both
 * the validator and the text colour. A finished edit goes to FieldNameCheck::rename, and the
 * button opens the submit sheet.
 */
#include "ui/inspector/ToolsView.h"

#include "model/document/FieldNameCheck.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "ui/forms/SubmitSheet.h"
#include "ui/inspector/FormFieldControls.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

// A repeated name is never acceptable: the field keeps its editing until the name is changed.
class FieldNameValidator : public QValidator
{
public:
    FieldNameValidator(std::function<bool(const QString &)> repeated, QObject *parent)
        : QValidator(parent), m_repeated(std::move(repeated))
    {
    }
    // Intermediate rather than Invalid lets the keystroke through, since a longer name may start
    // with a taken one. QLineEdit then holds back editingFinished, so changedName does not run for
    // a repeated name.
    State validate(QString &input, int &) const override { return m_repeated(input) ? Intermediate : Acceptable; }

private:
    std::function<bool(const QString &)> m_repeated;
};

} // namespace

ToolsView::ToolsView(QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"fieldName"_s);
    m_name->setValidator(new FieldNameValidator([this](const QString &name) { return isNameRepeated(name); }, m_name));
    connect(m_name, &QLineEdit::textChanged, this, &ToolsView::showValidity);
    connect(m_name, &QLineEdit::editingFinished, this, &ToolsView::changedName);
    form->addRow(tr("Name:"), m_name);
    m_advanced = new QPushButton(tr("Advanced…"), this);
    m_advanced->setObjectName(u"buttonAdvanced"_s);
    connect(m_advanced, &QPushButton::clicked, this, &ToolsView::editSubmitTarget);
    form->addRow(m_advanced);
    m_controls = new FormFieldControls(this);
    form->addRow(m_controls);
    // Must come last, as it uses all three child widgets.
    updateWithSelection(nullptr, {});
}

void ToolsView::updateWithSelection(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    m_view = view;
    const auto fields = FieldNameCheck::namedFields(selection);
    m_field = fields.size() == 1 ? fields.first() : nullptr;
    m_name->setEnabled(m_field != nullptr);
    // The text changes only after m_view and m_field are set, because textChanged runs
    // showValidity, which compares against both.
    m_name->setText(m_field ? m_field->fieldName().value_or(QString()) : QString());
    m_advanced->setVisible(m_field && std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(m_field->pdfImprint()));
    m_controls->updateWithSelection(view, selection);
}

bool ToolsView::isNameRepeated(const QString &name) const
{
    const auto document = m_view ? m_view->document() : nullptr;
    return document && FieldNameCheck::isNameRepeated(*document, m_field, name);
}

void ToolsView::showValidity()
{
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::Text, isNameRepeated(m_name->text()) ? Qt::red : QWidget::palette().color(QPalette::Text));
    m_name->setPalette(palette);
}

void ToolsView::editSubmitTarget()
{
    const auto submit = m_field ? std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(m_field->pdfImprint()) : nullptr;
    if (submit)
        SubmitSheet::editButton(*submit, m_view ? m_view->document() : nullptr, window());
}

// Editing also finishes when the box merely loses the focus, so an unchanged name is left alone. A
// field without a name counts as having an empty one.
void ToolsView::changedName()
{
    const auto document = m_view ? m_view->document() : nullptr;
    if (document && m_field && m_field->fieldName().value_or(QString()) != m_name->text())
        FieldNameCheck::rename(*document, m_field, m_name->text());
}
