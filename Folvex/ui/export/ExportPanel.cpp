/*
 * Builds a window-modal dialog whose controls edit one ExportChoices in place: a change the user
 * makes goes straight into m_choices, with no pending copy held here. Choosing another target runs
 * conversionDidChange, which passes the target's tag on and then calls showChoices to bring the
 * option controls back in line with the model. Closing goes through convert or reject, and both
 * end in a QDialog result code for the caller.
 */
#include "ui/export/ExportPanel.h"

#include "model/export/ExportChoices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The button ids are the setting values themselves, so idClicked later delivers a color mode or a
// dpi without any lookup. The box's layout makes the buttons children of the box; the group only
// tracks them and keeps them exclusive.
QGroupBox *radioGroup(const QString &title, QButtonGroup *group, const QList<std::pair<QString, int>> &buttons)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (const auto &[text, id] : buttons) {
        auto *button = new QRadioButton(text);
        group->addButton(button, id);
        layout->addWidget(button);
    }
    return box;
}

} // namespace

ExportPanel::ExportPanel(ExportChoices &choices, bool canPrint, QWidget *parent)
    : QDialog(parent), m_choices(choices), m_canPrint(canPrint), m_targets(new QComboBox),
      m_options(new QStackedWidget), m_languages(new QListWidget), m_colorModes(new QButtonGroup(this)),
      m_resolutions(new QButtonGroup(this)), m_separate(new QCheckBox(tr("Save each page as a separate file")))
{
    setWindowTitle(tr("Export"));
    setWindowModality(Qt::WindowModal);
    for (const ExportChoices::Target &target : ExportChoices::targets())
        m_targets->addItem(target.title, target.tag);
    auto *targetRow = new QFormLayout;
    targetRow->addRow(tr("Export to:"), m_targets);

    // Rows follow the order of choices.languages(), which lets a row number serve as the language
    // index. The check states are set before itemChanged is connected, so filling the list writes
    // nothing back.
    for (const ExportChoices::Language &language : choices.languages()) {
        auto *item = new QListWidgetItem(language.name, m_languages);
        item->setCheckState(language.enabled ? Qt::Checked : Qt::Unchecked);
    }
    // A negative index means that no language is enabled, and the list then isn't scrolled.
    if (choices.firstEnabledLanguage() >= 0)
        m_languages->scrollToItem(m_languages->item(int(choices.firstEnabledLanguage())));
    connect(m_languages, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_choices.setLanguageEnabled(m_languages->row(item), item->checkState() == Qt::Checked);
    });

    auto *images = new QWidget;
    auto *imageLayout = new QVBoxLayout(images);
    auto *groups = new QHBoxLayout;
    groups->addWidget(radioGroup(tr("Color Mode"), m_colorModes,
                                 {{tr("Color"), ExportChoices::color},
                                  {tr("Grayscale"), ExportChoices::grayscale},
                                  {tr("1-bit"), ExportChoices::oneBit}}));
    QList<std::pair<QString, int>> resolutions;
    for (const int dpi : ExportChoices::resolutions())
        resolutions.append({tr("%1 dpi").arg(dpi), dpi});
    groups->addWidget(radioGroup(tr("Resolution"), m_resolutions, resolutions));
    imageLayout->addLayout(groups);
    imageLayout->addWidget(m_separate);
    // The list says what it is for: the languages the pages' text is recognised in.
    auto *recognition = new QWidget;
    auto *recognitionLayout = new QVBoxLayout(recognition);
    recognitionLayout->setContentsMargins(0, 0, 0, 0);
    auto *languagesLabel = new QLabel(tr("Recognize text in these languages:"));
    languagesLabel->setBuddy(m_languages);
    m_languages->setAccessibleName(tr("Recognition languages"));
    recognitionLayout->addWidget(languagesLabel);
    recognitionLayout->addWidget(m_languages);
    // The order of these two calls fixes the page indexes, languages 0 and images 1, which
    // optionsTab() has to match in showChoices.
    m_options->addWidget(recognition);
    m_options->addWidget(images);

    // idClicked comes from user clicks alone, so the setChecked calls in showChoices don't write
    // back through these two connections.
    connect(m_colorModes, &QButtonGroup::idClicked, this, [this](int mode) { m_choices.setColorMode(mode); });
    connect(m_resolutions, &QButtonGroup::idClicked, this, [this](int dpi) { m_choices.setDpi(dpi); });
    // Unlike idClicked, toggled also fires for setChecked. While the box is disabled it shows a
    // value the target dictates, and the guard keeps that value out of the user's stored
    // preference.
    connect(m_separate, &QCheckBox::toggled, this, [this](bool on) {
        if (m_separate->isEnabled())
            m_choices.setExportToSeparateFilesPreference(on);
    });

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(tr("Export"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportPanel::convert);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportPanel::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(targetRow);
    layout->addWidget(m_options);
    layout->addWidget(buttons);
    // The dialog follows its size hint, so it shrinks and grows as the options are hidden and
    // shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The stored target is selected before the connection is made, so opening the panel doesn't
    // count as a change of target; showChoices is therefore called directly.
    m_targets->setCurrentIndex(m_targets->findData(choices.conversionType()));
    connect(m_targets, &QComboBox::currentIndexChanged, this, &ExportPanel::conversionDidChange);
    showChoices();
}

void ExportPanel::conversionDidChange()
{
    m_choices.selectConversionType(m_targets->currentData().toInt());
    showChoices();
}

// Refreshes the option controls from m_choices. button() returns null for an unknown id, so
// colorMode() and dpi() must be among the ids given to radioGroup.
void ExportPanel::showChoices()
{
    m_options->setCurrentIndex(int(m_choices.optionsTab()));
    m_options->setVisible(m_choices.showsOptions());
    m_colorModes->button(ExportChoices::oneBit)->setEnabled(m_choices.oneBitEnabled());
    m_colorModes->button(m_choices.colorMode())->setChecked(true);
    m_resolutions->button(m_choices.dpi())->setChecked(true);
    // Enabling has to come before checking, because the toggled handler looks at isEnabled() to
    // decide whether the new state is the user's preference.
    m_separate->setEnabled(m_choices.separateFilesChoosable());
    m_separate->setChecked(m_choices.separateFilesChoosable() ? m_choices.exportToSeparateFilesPreference()
                                                              : m_choices.exportToSeparateFiles());
}

// Uses done() in place of accept() so that the caller receives the exact code, which depends on
// m_canPrint.
void ExportPanel::convert()
{
    done(m_choices.exportCode(m_canPrint));
}

// Cancel doesn't roll anything back: the controls have already changed m_choices, and those
// changes are saved before the dialog ends.
void ExportPanel::reject()
{
    m_choices.save();
    QDialog::reject();
}
