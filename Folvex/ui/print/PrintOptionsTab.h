#pragma once

#include "model/export/PrintOptions.h"

#include <QWidget>

class QCheckBox;

// The print dialog's tab of the application's own options: how pages are placed on the paper,
// which page objects print, and the annotations summary. It shows and edits a PrintOptions
// value; "Summary only" can be chosen only together with the summary. Main thread.
class PrintOptionsTab : public QWidget
{
    Q_OBJECT

public:
    explicit PrintOptionsTab(const PrintOptions &options, QWidget *parent = nullptr);

    PrintOptions options() const;

signals:
    void optionsChanged(const PrintOptions &options);

private:
    QCheckBox *addBox(const QString &title, bool checked);
    void updateSummaryOnly();

    QCheckBox *m_reduceToFit;
    QCheckBox *m_orientationAdjust;
    QCheckBox *m_comments;
    QCheckBox *m_notes;
    QCheckBox *m_imprintsOnly;
    QCheckBox *m_annotationsSummary;
    QCheckBox *m_annotationsSummaryOnly;
};
