#pragma once

#include "services/noteexport/NoteServiceProtocol.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The two window-modal sheets of a save to the note service: the save panel (the attachment's
// file name, the note's title, the notebook) and the progress panel of the upload. It holds no
// account logic: the caller fills it, shows it and acts on its signals. The notebook chosen
// last is preselected the next time, the service's default one until then. Main thread.
class SaveToNotePanel : public QObject
{
    Q_OBJECT
public:
    // The save panel's return codes.
    static constexpr int kCancel = 0, kSave = 1, kChangeSignIn = 1002;

    explicit SaveToNotePanel(QWidget *window);
    ~SaveToNotePanel() override;

    QDialog *saveAsPanel() const { return m_saveAsPanel; }
    QDialog *progressPanel() const { return m_progressPanel; }
    QComboBox *notebookPopUp() const { return m_notebookPopUp; }
    QProgressBar *saveProgressIndicator() const { return m_saveProgressIndicator; }
    QPushButton *changeSignInButton() const { return m_changeSignInButton; }
    QPushButton *cancelSavingButton() const { return m_cancelSavingButton; }
    QLabel *savingProgressLabel() const { return m_savingProgressLabel; }

    QString saveAsString() const;
    QString titleString() const;
    void setSaveAsString(const QString &text);
    void setTitleString(const QString &text);
    // Both fields take the note's name (NoteAccount::noteNameFor).
    void beginSave(const QString &noteName);
    void setNotebooks(const std::vector<NoteServiceProtocol::Notebook> &notebooks, const QString &defaultGuid);
    // The selected notebook's guid (remembered for the next filling), or empty.
    QString saveToNotebookGuid();
    const QString &lastSelectedNotebookGuid() const { return m_lastSelectedNotebookGuid; }

    void showSavePanel();
    // Shows the progress panel for the file name, its bar empty.
    void showProgress(const QString &fileName);
    // The bar's value, at most full.
    void setProgress(float progress);
    void endProgress();

Q_SIGNALS:
    // The save panel ended with kSave or kChangeSignIn (kCancel is told nobody).
    void saveChosen();
    void changeSignIn();
    // The progress panel's Cancel.
    void cancelSaving();

private:
    void makeSaveAsPanel(QWidget *window);
    void makeProgressPanel(QWidget *window);

    QPointer<QDialog> m_saveAsPanel;
    QPointer<QDialog> m_progressPanel;
    QLineEdit *m_saveAsTextField = nullptr;
    QLineEdit *m_titleTextField = nullptr;
    QComboBox *m_notebookPopUp = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_changeSignInButton = nullptr;
    QProgressBar *m_saveProgressIndicator = nullptr;
    QLabel *m_savingProgressLabel = nullptr;
    QPushButton *m_cancelSavingButton = nullptr;
    QString m_lastSelectedNotebookGuid;
};
