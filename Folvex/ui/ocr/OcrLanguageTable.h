#pragma once

#include "services/ocr/OcrLanguages.h"

#include <QTableWidget>

class UserDefaults;

// The OCR languages as a checkable list sorted by name, stored under "ocrLanguages" at each
// click: the Preferences' OCR pane and the offer to recognise a scan show it.
class OcrLanguageTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit OcrLanguageTable(UserDefaults &defaults, QWidget *parent = nullptr);

    // Builds the list again from the stored one.
    void reload();

signals:
    void languagesChanged();

private:
    void languageClicked(QTableWidgetItem *item);

    UserDefaults &m_defaults;
    QList<OcrLanguageEntry> m_languages;
};
