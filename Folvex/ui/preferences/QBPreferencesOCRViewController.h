#pragma once

#include "services/ocr/OcrLanguages.h"
#include "services/ocr/QBSystemSounds.h"
#include "ui/preferences/QBPreferencesViewController.h"

class QBPreferencesManager;
class QTableWidget;
class QTableWidgetItem;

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
    QTableWidget *languageTable() const { return m_table; }

private:
    void ocrLanguageClicked(QTableWidgetItem *item);

    QBPreferencesManager &m_preferences;
    QTableWidget *m_table = nullptr;
    QList<OcrLanguageEntry> m_languages;
};
