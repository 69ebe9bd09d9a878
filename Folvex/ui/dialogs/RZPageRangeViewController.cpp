/*
 * Lets the user describe a set of pages and keeps that description in m_range and m_apply. Changes
 * to the radio buttons, the page fields or the even and odd menu lead to recomputeAffectedPages,
 * which clamps the fields, has updateState copy the controls into the members, and enables Apply
 * by the resulting count. Opacity and rotation stay in their menus and play no part in the count.
 */
#include "ui/dialogs/RZPageRangeViewController.h"

#include "model/pages/PageRangeChoice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

RZPageRangeViewController::RZPageRangeViewController(int pageCount, const QList<int> &selectedPagesInSidebar, QWidget *parent)
    : QDialog(parent), m_pageCount(pageCount), m_selectedPagesInSidebar(selectedPagesInSidebar)
{
    setWindowModality(Qt::WindowModal);
    auto *form = new QFormLayout(this);
    m_allButton = new QRadioButton(tr("All Pages"), this);
    m_selectionButton = new QRadioButton(selectedPagesInSidebar.size() == 1 ? tr("Selected Page") : tr("Selected Pages"), this);
    m_fromButton = new QRadioButton(tr("From:"), this);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *button : {m_allButton, m_selectionButton, m_fromButton})
        group->addButton(button);
    // The fields take any number so that values beyond the document reach the clamp.
    m_fromPage = new QSpinBox(this);
    m_toPage = new QSpinBox(this);
    for (QSpinBox *field : {m_fromPage, m_toPage})
        field->setRange(-99999, 99999);
    m_fromPage->setValue(1);
    m_toPage->setValue(pageCount);
    auto *fromRow = new QHBoxLayout;
    fromRow->addWidget(m_fromButton);
    fromRow->addWidget(m_fromPage);
    fromRow->addWidget(new QLabel(tr("to"), this));
    fromRow->addWidget(m_toPage);
    form->addRow(m_allButton);
    form->addRow(m_selectionButton);
    form->addRow(fromRow);

    m_applyTo = new QComboBox(this);
    // The order must match the values of ApplySelection, because the index is cast to and from
    // that type.
    m_applyTo->addItems({tr("All pages in range"), tr("Even pages only"), tr("Odd pages only")});
    form->addRow(tr("Apply to:"), m_applyTo);
    m_pagesAffected = new QLabel(this);
    form->addRow(tr("Pages affected:"), m_pagesAffected);
    m_opacity = new QComboBox(this);
    // The number is stored as item data, so a caller can read it without parsing the label. The
    // rotation menu does the same.
    for (int percent : {100, 75, 50, 25})
        m_opacity->addItem(u"%1 %"_s.arg(percent), percent);
    form->addRow(tr("Opacity:"), m_opacity);
    m_rotation = new QComboBox(this);
    for (int degrees : {0, 45, 90, -45, -90})
        m_rotation->addItem(u"%1°"_s.arg(degrees), degrees);
    form->addRow(tr("Rotation:"), m_rotation);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_applyButton = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &RZPageRangeViewController::applyPressed);
    connect(buttons, &QDialogButtonBox::rejected, this, &RZPageRangeViewController::cancelPressed);
    form->addRow(buttons);

    // The starting state is set before the signals are connected, so the slot does not run on a
    // half-prepared dialog; the call at the end makes the first pass.
    m_allButton->setChecked(true);
    m_applyTo->setCurrentIndex(int(m_apply));
    // Changing the choice toggles two buttons, one off and one on, so the pass runs twice and ends
    // with the same result.
    for (QRadioButton *button : {m_allButton, m_selectionButton, m_fromButton})
        connect(button, &QRadioButton::toggled, this, &RZPageRangeViewController::recomputeAffectedPages);
    // editingFinished leaves a half-typed number alone. It is also not emitted by setValue, so the
    // clamping below does not call itself again.
    for (QSpinBox *field : {m_fromPage, m_toPage})
        connect(field, &QSpinBox::editingFinished, this, &RZPageRangeViewController::recomputeAffectedPages);
    connect(m_applyTo, &QComboBox::activated, this, &RZPageRangeViewController::recomputeAffectedPages);
    recomputeAffectedPages();
}

// Works from the stored members and not from the controls, so it reflects the last
// recomputeAffectedPages.
QList<int> RZPageRangeViewController::selectedPages() const
{
    return PageRangeChoice::selectedPageIndexes(m_pageCount, m_selectedPagesInSidebar, m_range, m_apply);
}

void RZPageRangeViewController::recomputeAffectedPages()
{
    // Clamping comes first, because updateState reads the page numbers back from the fields.
    const auto [first, last] = PageRangeChoice::clampedFromTo(m_fromPage->value(), m_toPage->value(), m_pageCount);
    m_fromPage->setValue(first);
    m_toPage->setValue(last);
    updateState();
    const qsizetype count = selectedPages().size();
    m_pagesAffected->setText(QString::number(count));
    m_applyButton->setEnabled(count > 0);
    // The numbers can be edited only while the From choice is on; they keep their values
    // otherwise.
    m_fromPage->setEnabled(m_fromButton->isChecked());
    m_toPage->setEnabled(m_fromButton->isChecked());
}

void RZPageRangeViewController::updateState()
{
    m_apply = ApplySelection(m_applyTo->currentIndex());
    if (m_allButton->isChecked())
        m_range = PageRange::all();
    else if (m_selectionButton->isChecked())
        m_range = PageRange::selection();
    else if (m_fromButton->isChecked())
        m_range = PageRange::fromTo(m_fromPage->value(), m_toPage->value());
}

void RZPageRangeViewController::applyPressed()
{
    // Settles the fields and the count once more, so that Apply is judged on the current input and
    // the caller reads matching values.
    recomputeAffectedPages();
    if (m_applyButton->isEnabled())
        done(1);
}

void RZPageRangeViewController::cancelPressed()
{
    done(0);
}
