#include "ui/style/StrokeWidthDialog.h"

#include "model/view/style/StrokeWidthModel.h"
#include "ui/style/RZButtonTextView.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StrokeWidthDialog::StrokeWidthDialog(double width, QWidget *parent)
    : QDialog(parent), m_field(new QDoubleSpinBox(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("Line Width"));
    m_field->setRange(0, StrokeWidthModel::maxCustomWidth);
    m_field->setDecimals(2);
    m_field->setSingleStep(0.5);
    m_field->setSuffix(tr(" pt"));
    m_field->setValue(StrokeWidthModel::isAcceptableCustomWidth(width) ? width : 1);
    // Clicking the label goes to its field, as a buddy would.
    auto *label = new RZButtonTextView(tr("Width:"), this);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    connect(label, &RZButtonTextView::clicked, this, [this] {
        m_field->setFocus();
        m_field->selectAll();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_field);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The field's editor reports every edit, also those that are no width.
    connect(m_field->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this] {
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(isAcceptable());
    });
}

bool StrokeWidthDialog::isAcceptable() const
{
    return StrokeWidthModel::isAcceptableCustomWidth(strokeWidthF());
}

double StrokeWidthDialog::strokeWidthF() const
{
    // While the text is no width the field keeps its last value: that is not the width.
    return m_field->hasAcceptableInput() ? m_field->value() : -1;
}

#include "moc_StrokeWidthDialog.cpp"
