#pragma once

#include "services/ocr/QBSystemSounds.h"
#include "ui/preferences/QBPreferencesViewController.h"

class OcrLanguageTable;
class QBPreferencesManager;

// OCR: the languages the helper expects (a checkable table sorted by name, stored under
// "ocrLanguages" at each click) and the sounds played when OCR completes or fails.
class QBPreferencesOCRViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    QBPreferencesOCRViewController(QBPreferencesManager &preferences, QList<QBSystemSound> sounds = QBSystemSounds::systemSounds(),
                                   QWidget *parent = nullptr);

    // Builds the language list again from the stored one.
    void updatePreferences();
    OcrLanguageTable *languageTable() const { return m_table; }

private:
    QBPreferencesManager &m_preferences;
    OcrLanguageTable *m_table = nullptr;
};
