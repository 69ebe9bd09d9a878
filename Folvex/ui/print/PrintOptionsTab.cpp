/*
 * Keeps one check box for each field of PrintOptions: the constructor fills the boxes from a given
 * value, options() reads them back into a new one, and a toggle refreshes the summary-only box and
 * emits optionsChanged with the whole set. The boxes are the only state.
 */
#include "ui/print/PrintOptionsTab.h"

#include "platform/ApplicationInfo.h"

#include <QCheckBox>
#include <QVBoxLayout>

PrintOptionsTab::PrintOptionsTab(const PrintOptions &options, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QBAppDelegateAppName);
    // Passing this installs the layout on the tab, where addBox finds it through layout(), so it
    // has to exist before the first box.
    new QVBoxLayout(this);
    m_reduceToFit = addBox(tr("Reduce to fit"), options.reduceToFit);
    m_orientationAdjust = addBox(tr("Turn pages to the paper's orientation"), options.orientationAdjust);
    m_comments = addBox(tr("Print comments"), options.comments);
    m_notes = addBox(tr("Print notes"), options.notes);
    m_imprintsOnly = addBox(tr("Print page objects only"), options.imprintsOnly);
    m_annotationsSummary = addBox(tr("Print annotations summary"), options.annotationsSummary);
    m_annotationsSummaryOnly = addBox(tr("Summary only"), options.annotationsSummaryOnly);
    m_annotationsSummaryOnly->setContentsMargins(20, 0, 0, 0);
    static_cast<QVBoxLayout *>(layout())->addStretch();
    updateSummaryOnly();
}

QCheckBox *PrintOptionsTab::addBox(const QString &title, bool checked)
{
    auto *box = new QCheckBox(title, this);
    // Checked before the connection is made: a toggle during construction would run the lambda
    // while some box pointers are not set yet.
    box->setChecked(checked);
    layout()->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] {
        updateSummaryOnly();
        emit optionsChanged(options());
    });
    return box;
}

void PrintOptionsTab::updateSummaryOnly()
{
    // Disabling leaves the check as it is, so the earlier choice returns with the summary.
    m_annotationsSummaryOnly->setEnabled(m_annotationsSummary->isChecked());
}

PrintOptions PrintOptionsTab::options() const
{
    PrintOptions options;
    options.reduceToFit = m_reduceToFit->isChecked();
    options.orientationAdjust = m_orientationAdjust->isChecked();
    options.comments = m_comments->isChecked();
    options.notes = m_notes->isChecked();
    options.imprintsOnly = m_imprintsOnly->isChecked();
    options.annotationsSummary = m_annotationsSummary->isChecked();
    options.annotationsSummaryOnly = m_annotationsSummaryOnly->isChecked();
    return options;
}
