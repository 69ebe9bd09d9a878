/*
 * Builds a form of four text fields, each bound directly to one key in the user defaults, with no
 * preferences manager in between. A field is filled when the pane is built and stored when its
 * editing ends.
 */
#include "ui/preferences/QBPreferencesNoteServiceViewController.h"

#include "platform/UserDefaults.h"
#include "services/noteexport/NoteServiceSettings.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

QBPreferencesNoteServiceViewController::QBPreferencesNoteServiceViewController(UserDefaults &defaults, QWidget *parent)
    : QBPreferencesViewController(tr("Note Service"), parent)
{
    auto *form = new QFormLayout(this);
    auto *note = new QLabel(tr("Save to Note Service… is available once all four are set. Nothing is sent before."), this);
    note->setWordWrap(true);
    form->addRow(note);
    // The secret must stay last: the code after the loop masks whichever field sits in the form's
    // last row.
    const std::pair<QString, QString> fields[] = {
        {tr("Service address:"), NoteServiceSettings::kServiceKey},
        {tr("User store address:"), NoteServiceSettings::kUserStoreKey},
        {tr("Application key:"), NoteServiceSettings::kConsumerKeyKey},
        {tr("Application secret:"), NoteServiceSettings::kConsumerSecretKey},
    };
    for (const auto &[label, key] : fields)
        addTextField(
            form, label, [&defaults, key] { return defaults.stringForKey(key); },
            [&defaults, key](const QString &value) {
                // Blank input deletes the key, so a cleared field counts as not set; " abc " is
                // stored as "abc".
                if (value.trimmed().isEmpty())
                    defaults.removeObject(key);
                else
                    defaults.setObject(key, value.trimmed());
            });
    // The secret is not shown to whoever looks at the screen.
    if (auto *secret = qobject_cast<QLineEdit *>(form->itemAt(form->rowCount() - 1, QFormLayout::FieldRole)->widget()))
        secret->setEchoMode(QLineEdit::Password);
}
