/*
 * Builds two dialogs once and reuses them from save to save, turning the ways they close into
 * signals. The save panel's return code picks saveChosen, changeSignIn or silence; the progress
 * panel's rejection becomes cancelSaving. The caller fills the fields and the notebook list before
 * showing the save panel, reads them back after saveChosen, and moves the bar until it calls
 * endProgress().
 */
#include "ui/noteexport/SaveToNotePanel.h"

#include "services/noteexport/NotebookChoice.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The bar counts in thousandths of the upload.
constexpr int kBarSteps = 1000;

} // namespace

SaveToNotePanel::SaveToNotePanel(QWidget *window) : QObject(window)
{
    makeSaveAsPanel(window);
    makeProgressPanel(window);
}

// The dialogs are children of the window, not of this object, so they are deleted here; if the
// window has deleted them already, the guarded pointers are null and delete does nothing.
SaveToNotePanel::~SaveToNotePanel()
{
    delete m_saveAsPanel;
    delete m_progressPanel;
}

void SaveToNotePanel::makeSaveAsPanel(QWidget *window)
{
    m_saveAsPanel = new QDialog(window);
    m_saveAsPanel->setWindowTitle(tr("Save to Note Service"));
    m_saveAsPanel->setWindowModality(Qt::WindowModal);
    m_saveAsTextField = new QLineEdit;
    m_titleTextField = new QLineEdit;
    m_notebookPopUp = new QComboBox;
    auto *form = new QFormLayout;
    form->addRow(tr("File name:"), m_saveAsTextField);
    form->addRow(tr("Title:"), m_titleTextField);
    form->addRow(tr("Notebook:"), m_notebookPopUp);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    m_saveButton->setDefault(true);
    // A reset-role button makes the box send neither accepted nor rejected, so it needs its own
    // connection, and its own code to tell it from the other two.
    m_changeSignInButton = buttons->addButton(tr("Change Sign-In…"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, m_saveAsPanel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, m_saveAsPanel, &QDialog::reject);
    connect(m_changeSignInButton, &QPushButton::clicked, m_saveAsPanel, [this] { m_saveAsPanel->done(kChangeSignIn); });
    // accept() and reject() end with codes 1 and 0, which kSave and kCancel have to match.
    connect(m_saveAsPanel, &QDialog::finished, this, [this](int code) {
        if (code == kSave)
            Q_EMIT saveChosen();
        else if (code == kChangeSignIn)
            Q_EMIT changeSignIn();
    });
    auto *layout = new QVBoxLayout(m_saveAsPanel);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SaveToNotePanel::makeProgressPanel(QWidget *window)
{
    m_progressPanel = new QDialog(window);
    m_progressPanel->setWindowTitle(tr("Saving to Note Service"));
    m_progressPanel->setWindowModality(Qt::WindowModal);
    m_savingProgressLabel = new QLabel;
    m_saveProgressIndicator = new QProgressBar;
    m_saveProgressIndicator->setRange(0, kBarSteps);
    m_cancelSavingButton = new QPushButton(tr("Cancel"));
    // Cancel and Escape both end the panel with return code 0: the upload is cancelled.
    connect(m_cancelSavingButton, &QPushButton::clicked, m_progressPanel, &QDialog::reject);
    connect(m_progressPanel, &QDialog::rejected, this, &SaveToNotePanel::cancelSaving);
    auto *layout = new QVBoxLayout(m_progressPanel);
    layout->addWidget(m_savingProgressLabel);
    layout->addWidget(m_saveProgressIndicator);
    layout->addWidget(m_cancelSavingButton, 0, Qt::AlignRight);
}

QString SaveToNotePanel::saveAsString() const
{
    return m_saveAsTextField->text();
}

QString SaveToNotePanel::titleString() const
{
    return m_titleTextField->text();
}

void SaveToNotePanel::setSaveAsString(const QString &text)
{
    m_saveAsTextField->setText(text);
}

void SaveToNotePanel::setTitleString(const QString &text)
{
    m_titleTextField->setText(text);
}

void SaveToNotePanel::beginSave(const QString &noteName)
{
    setSaveAsString(noteName);
    setTitleString(noteName);
}

void SaveToNotePanel::setNotebooks(const std::vector<NoteServiceProtocol::Notebook> &notebooks, const QString &defaultGuid)
{
    const NotebookChoice choice = NotebookChoice::offered(notebooks, defaultGuid, m_lastSelectedNotebookGuid);
    m_notebookPopUp->clear();
    for (const auto &notebook : choice.notebooks)
        m_notebookPopUp->addItem(notebook.name, notebook.guid);
    // With a negative selection the combo box keeps the entry it picked itself when filled.
    if (choice.selected >= 0)
        m_notebookPopUp->setCurrentIndex(choice.selected);
    // Saving needs a notebook to save into: with an empty list, cancelling and changing the
    // sign-in are what remains.
    m_saveButton->setEnabled(!choice.notebooks.empty());
}

// An empty box has no current data and gives an empty guid, which leaves the remembered choice as
// it was.
QString SaveToNotePanel::saveToNotebookGuid()
{
    const QString guid = m_notebookPopUp->currentData().toString();
    if (!guid.isEmpty())
        m_lastSelectedNotebookGuid = guid;
    return guid;
}

void SaveToNotePanel::showSavePanel()
{
    m_saveAsPanel->open();
}

void SaveToNotePanel::showProgress(const QString &fileName)
{
    m_savingProgressLabel->setText(tr("Saving “%1” to the note service…").arg(fileName));
    // The panel is reused, so the bar may still stand where the last upload left it.
    m_saveProgressIndicator->setValue(0);
    m_progressPanel->open();
}

void SaveToNotePanel::setProgress(float progress)
{
    // 0.25 becomes 250; 1.2 is cut to 1 and becomes 1000.
    m_saveProgressIndicator->setValue(int(std::clamp(progress, 0.0f, 1.0f) * kBarSteps));
}

// Without the block, reject() would send rejected and, through cancelSaving, have the command mark
// the save as cancelled, so a failed save would lose its alert.
void SaveToNotePanel::endProgress()
{
    // Closed without a return code of its own, so that it is not taken for a cancel.
    m_progressPanel->blockSignals(true);
    m_progressPanel->reject();
    m_progressPanel->blockSignals(false);
}
