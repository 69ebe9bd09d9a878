#pragma once

#include <QDialog>

class ExportChoices;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QStackedWidget;

// The export panel: the target ("Export to:"), the conversion languages or the image options
// (colour mode, resolution, one file per page) as the target asks, Cancel and Export. It shows
// and changes an ExportChoices, and saves it as it closes. Ends with ExportChoices' return
// codes: 0 for Cancel, 1 for Export, 1001 for a flattened PDF the document may not give.
class ExportPanel : public QDialog
{
    Q_OBJECT
public:
    ExportPanel(ExportChoices &choices, bool canPrint, QWidget *parent = nullptr);

    QComboBox *targets() const { return m_targets; }
    QListWidget *languageTable() const { return m_languages; }
    QStackedWidget *options() const { return m_options; }
    QButtonGroup *colorModes() const { return m_colorModes; }
    QButtonGroup *resolutions() const { return m_resolutions; }
    QCheckBox *separateFiles() const { return m_separate; }

    // Export: saves the choices and ends with 1, or 1001.
    void convert();
    // Cancel (and Escape): saves the choices and ends with 0.
    void reject() override;

private:
    void conversionDidChange();
    void showChoices();

    ExportChoices &m_choices;
    const bool m_canPrint;
    QComboBox *m_targets;
    QStackedWidget *m_options;
    QListWidget *m_languages;
    QButtonGroup *m_colorModes;
    QButtonGroup *m_resolutions;
    QCheckBox *m_separate;
};
