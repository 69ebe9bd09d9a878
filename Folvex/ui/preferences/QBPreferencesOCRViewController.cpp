/*
 * Builds the OCR pane from a language table and two sound pop-ups that share one list of choices.
 * The table works on the user defaults itself, so the pane only passes its changes on to the
 * delegate, while the pop-ups write through the preferences manager.
 */
#include "ui/preferences/QBPreferencesOCRViewController.h"

#include "services/settings/QBPreferencesManager.h"
#include "ui/ocr/OcrLanguageTable.h"

#include <QFormLayout>

QBPreferencesOCRViewController::QBPreferencesOCRViewController(QBPreferencesManager &preferences, QList<QBSystemSound> sounds,
                                                               QWidget *parent)
    : QBPreferencesViewController(tr("OCR"), parent), m_preferences(preferences)
{
    auto *form = new QFormLayout(this);
    m_table = new OcrLanguageTable(preferences.userDefaults(), this);
    form->addRow(tr("Languages:"), m_table);
    connect(m_table, &OcrLanguageTable::languagesChanged, this, [this] { didChange(m_table); });

    // Both lists must grow in step, since a choice is matched to its tag by position. With a first
    // system sound tagged 7, index 2 stores 7.
    QStringList choices{tr("No Sound"), tr("Folvex")};
    QList<int> tags{0, 1};
    for (const QBSystemSound &sound : sounds) {
        choices.append(sound.name);
        tags.append(sound.tag);
    }
    QBPreferencesManager *p = &m_preferences;
    addChoice(form, tr("When OCR completes:"), choices, tags, [p] { return p->ocrCompletedSoundTag(); },
              [p](qint64 tag) { p->setOcrCompletedSoundTag(tag); });
    addChoice(form, tr("When OCR fails:"), choices, tags, [p] { return p->ocrFailedSoundTag(); },
              [p](qint64 tag) { p->setOcrFailedSoundTag(tag); });
}

// Only the table is refreshed; the sound pop-ups keep what they read at construction.
void QBPreferencesOCRViewController::updatePreferences()
{
    m_table->reload();
}
