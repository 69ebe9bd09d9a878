#include "ui/preferences/QBPreferencesOCRViewController.h"

#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>

QBPreferencesOCRViewController::QBPreferencesOCRViewController(QBPreferencesManager &preferences, QList<QBSystemSound> sounds,
                                                               QWidget *parent)
    : QBPreferencesViewController(tr("OCR"), parent), m_preferences(preferences)
{
    auto *form = new QFormLayout(this);
    m_table = new QTableWidget(0, 1, this);
    m_table->horizontalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    form->addRow(tr("Languages:"), m_table);
    connect(m_table, &QTableWidget::itemChanged, this, &QBPreferencesOCRViewController::ocrLanguageClicked);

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
    updatePreferences();
}

void QBPreferencesOCRViewController::updatePreferences()
{
    const QVariant stored = m_preferences.userDefaults().objectForKey(QStringLiteral("ocrLanguages"));
    m_languages = OcrLanguages::sortedByName(OcrLanguages::displayList(stored, OcrLanguages::interfaceLanguage()));
    const QSignalBlocker blocker(m_table);
    m_table->setRowCount(int(m_languages.size()));
    for (int row = 0; row < m_languages.size(); ++row) {
        auto *item = new QTableWidgetItem(m_languages[row].languageName);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_languages[row].languageEnabled ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, item);
    }
}

void QBPreferencesOCRViewController::ocrLanguageClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= m_languages.size())
        return;
    m_languages[row].languageEnabled = item->checkState() == Qt::Checked;
    OcrLanguages::store(m_preferences.userDefaults(), m_languages);
    didChange(m_table);
}
