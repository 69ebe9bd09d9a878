/*
 * Fills a one-column table with a check box per OCR language and writes the list back to the user
 * defaults when a box changes. Row n stands for m_languages[n], so the rows must keep the order of
 * that list.
 */
#include "ui/ocr/OcrLanguageTable.h"

#include "platform/UserDefaults.h"

#include <QHeaderView>

OcrLanguageTable::OcrLanguageTable(UserDefaults &defaults, QWidget *parent) : QTableWidget(0, 1, parent), m_defaults(defaults)
{
    horizontalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    connect(this, &QTableWidget::itemChanged, this, &OcrLanguageTable::languageClicked);
    reload();
}

void OcrLanguageTable::reload()
{
    const QVariant stored = m_defaults.objectForKey(QStringLiteral("ocrLanguages"));
    m_languages = OcrLanguages::sortedByName(OcrLanguages::displayList(stored, OcrLanguages::interfaceLanguage()));
    // Inserting an item emits itemChanged, so without the blocker filling the table would run
    // languageClicked and store the list row by row.
    const QSignalBlocker blocker(this);
    setRowCount(int(m_languages.size()));
    for (int row = 0; row < m_languages.size(); ++row) {
        auto *item = new QTableWidgetItem(m_languages[row].languageName);
        // Without ItemIsEditable the name cannot be typed over; just the check box changes.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_languages[row].languageEnabled ? Qt::Checked : Qt::Unchecked);
        setItem(row, 0, item);
    }
}

void OcrLanguageTable::languageClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= m_languages.size())
        return;
    m_languages[row].languageEnabled = item->checkState() == Qt::Checked;
    OcrLanguages::store(m_defaults, m_languages);
    emit languagesChanged();
}

#include "moc_OcrLanguageTable.cpp"
