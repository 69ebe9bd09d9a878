#pragma once

#include "services/noteexport/NoteServiceProtocol.h"

#include <QObject>
#include <QPointer>
#include <memory>

class DocumentWindow;
class NoteAccount;
class QAction;
class QMenu;
class SaveToNotePanel;
class SecretStore;
struct NoteServiceSettings;

// File ▸ Save to Note Service for one document window: signs in (the secret store, else the
// sign-in sheet), lists the notebooks, shows the save panel, and uploads the document's
// temporary copy under the progress panel, whose Cancel ends the upload; a failed save the
// user did not cancel is shown in an alert. Off, and nothing sent, while the service's
// settings are missing. Made on first use and kept for the window's life. Main thread.
class SaveToNoteCommand : public QObject
{
    Q_OBJECT
public:
    SaveToNoteCommand(DocumentWindow &window, const NoteServiceSettings &settings, std::unique_ptr<SecretStore> secrets);
    ~SaveToNoteCommand() override;

    // The window's command, made on first use.
    static SaveToNoteCommand *of(DocumentWindow &window);
    static void addToMenu(QMenu *file, DocumentWindow *window);

    void start();
    NoteAccount &account() const { return *m_account; }
    SaveToNotePanel &panel() const { return *m_panel; }

private:
    // The window's command when it was made already.
    static SaveToNoteCommand *made(DocumentWindow &window);
    void listed(const std::vector<NoteServiceProtocol::Notebook> &notebooks, const QString &defaultGuid);
    void save();
    void finished(bool saved, const QString &errorMessage);
    void changeSignIn();
    void signIn();

    DocumentWindow &m_window;
    std::unique_ptr<SecretStore> m_secrets;
    NoteAccount *m_account;
    SaveToNotePanel *m_panel;
    bool m_cancelled = false;
};
