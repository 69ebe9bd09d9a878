/*
 * Drives a save as a chain of signals between the account and the panel. start() logs in; a login
 * brings the notebook list, listed() fills and opens the save panel, saveChosen leads to save(),
 * and the account's documentFinished ends in finished(). When the account needs the user, signIn()
 * opens the sign-in sheet; changeSignIn() logs out first and then enters the chain again at the
 * login. The command is a child of its window and is found again by its object name.
 */
#include "ui/noteexport/SaveToNoteCommand.h"

#include "model/document/RZPDFDocument.h"
#include "platform/KeychainSecretStore.h"
#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"
#include "services/noteexport/NoteAccount.h"
#include "ui/document/DocumentWindow.h"
#include "ui/noteexport/NoteSignInSheet.h"
#include "ui/noteexport/SaveToNotePanel.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

SaveToNoteCommand::SaveToNoteCommand(DocumentWindow &window, const NoteServiceSettings &settings,
                                     std::unique_ptr<SecretStore> secrets)
    : QObject(&window), m_window(window), m_secrets(std::move(secrets)),
      m_account(new NoteAccount(settings, *m_secrets, this)), m_panel(new SaveToNotePanel(&window))
{
    setObjectName(u"SaveToNoteCommand"_s);
    // Listing again while the save panel is up would run listed(), which overwrites the file name
    // and title the user may have typed.
    connect(m_account, &NoteAccount::loggedIn, this, [this] {
        if (!m_panel->saveAsPanel()->isVisible())
            m_account->listNotebooks();
    });
    connect(m_account, &NoteAccount::signInNeeded, this, &SaveToNoteCommand::signIn);
    connect(m_account, &NoteAccount::notebooksListed, this, &SaveToNoteCommand::listed);
    connect(m_account, &NoteAccount::documentProgress, m_panel, &SaveToNotePanel::setProgress);
    connect(m_account, &NoteAccount::documentFinished, this, &SaveToNoteCommand::finished);
    connect(m_panel, &SaveToNotePanel::saveChosen, this, &SaveToNoteCommand::save);
    connect(m_panel, &SaveToNotePanel::changeSignIn, this, &SaveToNoteCommand::changeSignIn);
    // The flag is set before the call, so that a documentFinished sent from within cancelSave()
    // already counts as cancelled and raises no alert.
    connect(m_panel, &SaveToNotePanel::cancelSaving, this, [this] {
        m_cancelled = true;
        m_account->cancelSave();
    });
}

SaveToNoteCommand::~SaveToNoteCommand() = default;

SaveToNoteCommand *SaveToNoteCommand::made(DocumentWindow &window)
{
    return window.findChild<SaveToNoteCommand *>(u"SaveToNoteCommand"_s, Qt::FindDirectChildrenOnly);
}

// Null while the service is not configured and no command exists yet; a new command belongs to the
// window.
SaveToNoteCommand *SaveToNoteCommand::of(DocumentWindow &window)
{
    if (auto *command = made(window))
        return command;
    const NoteServiceSettings settings = NoteServiceSettings::from(UserDefaults::standard());
    if (!settings.isConfigured())
        return nullptr;
    return new SaveToNoteCommand(window, settings, std::make_unique<KeychainSecretStore>());
}

void SaveToNoteCommand::addToMenu(QMenu *file, DocumentWindow *window)
{
    QAction *action = file->addAction(tr("Save to Note Service…"));
    // The toolbar's Share menu offers it too.
    action->setObjectName(u"saveToNoteService:"_s);
    // Once made, the window's command keeps the settings it was made with.
    const auto update = [action, window] {
        action->setEnabled(window && window->document() &&
                           (made(*window) ||
                            NoteServiceSettings::isConfiguredIn(UserDefaults::standard())));
    };
    // Run once now as well, because aboutToShow comes only when this menu opens.
    update();
    QObject::connect(file, &QMenu::aboutToShow, action, update);
    if (!window)
        return;
    QObject::connect(action, &QAction::triggered, window, [window] {
        if (SaveToNoteCommand *command = of(*window))
            command->start();
    });
}

// Ignored while either panel is up, since the window's saves share both.
void SaveToNoteCommand::start()
{
    if (m_panel->saveAsPanel()->isVisible() || m_panel->progressPanel()->isVisible())
        return;
    m_account->login();
}

void SaveToNoteCommand::listed(const std::vector<NoteServiceProtocol::Notebook> &notebooks, const QString &defaultGuid)
{
    m_panel->setNotebooks(notebooks, defaultGuid);
    m_panel->beginSave(NoteAccount::noteNameFor(*m_window.document()));
    m_panel->showSavePanel();
}

void SaveToNoteCommand::save()
{
    const QString fileName = m_panel->saveAsString();
    m_cancelled = false;
    m_panel->showProgress(fileName);
    // The progress panel is already up here, so a failed copy goes through finished(), which
    // closes it and shows the error.
    DocumentAlert error;
    const auto copy = m_window.document()->tempFile(&error);
    if (!copy) {
        finished(false, error.oneLine());
        return;
    }
    // The service's file name gets ".pdf" again.
    const bool withExtension = fileName.endsWith(".pdf"_L1, Qt::CaseInsensitive);
    // "Scan.PDF" is sent as "Scan", and a name without the extension is sent as typed.
    m_account->saveDocument(*copy, m_panel->saveToNotebookGuid(), m_panel->titleString(),
                            withExtension ? fileName.chopped(4) : fileName);
}

void SaveToNoteCommand::finished(bool saved, const QString &errorMessage)
{
    m_panel->endProgress();
    if (saved || m_cancelled)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Save to Note Service"),
                                tr("The document could not be saved to the note service."), QMessageBox::Ok, &m_window);
    box->setInformativeText(errorMessage);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SaveToNoteCommand::changeSignIn()
{
    // The login waits 10 ms and so starts from the event loop, after the logout's callback has
    // returned; with the account as its context it is dropped if the account is gone by then.
    m_account->logoutIfLoggedIn([this] { QTimer::singleShot(10, m_account, &NoteAccount::login); });
}

void SaveToNoteCommand::signIn()
{
    NoteSignInSheet::begin(m_window, *m_account);
}
