/*
 * Finds the word under a point, puts it in the title at once and, when a client exists, asks for
 * definitions that arrive later by signal. The current word ties the two halves together: it is
 * stored before the request goes out, and each answer is compared with it. Without a port no
 * client is created, and the panel says so in place of definitions.
 */
#include "ui/pageview/services/LookUpPanel.h"

#include "services/pageview/DictionaryClient.h"
#include "services/pageview/PageTextQueries.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QLabel>
#include <QVBoxLayout>

LookUpPanel::LookUpPanel(quint16 dictionaryPort, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_title(new QLabel(this)), m_definitions(new QLabel(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_definitions->setWordWrap(true);
    // Answers come from a server, so markup in them is shown as typed and not interpreted.
    m_definitions->setTextFormat(Qt::PlainText);
    m_definitions->setMaximumWidth(420);
    layout->addWidget(m_title);
    layout->addWidget(m_definitions);
    if (dictionaryPort != 0) {
        m_dictionary = new DictionaryClient(dictionaryPort, this);
        connect(m_dictionary, &DictionaryClient::defined, this, [this](const QString &word, const QList<Definition> &found) {
            // The panel may have moved on to another word while this answer was under way; a late
            // one must not replace the newer text.
            if (word != m_word)
                return;
            QStringList texts;
            for (const Definition &definition : found)
                texts.append(definition.text);
            m_definitions->setText(texts.isEmpty() ? tr("No definition found.") : texts.join(QLatin1String("\n\n")));
            adjustSize();
        });
        connect(m_dictionary, &DictionaryClient::failed, this, [this](const QString &word, const QString &message) {
            if (word == m_word)
                m_definitions->setText(message);
        });
    }
}

bool LookUpPanel::lookUp(QBPDFPage &page, QPointF point, const QPoint &globalPosition)
{
    const auto range = PageTextQueries::wordRangeAt(page, point);
    // Leaves before anything is changed, so a miss keeps the earlier word and text.
    if (!range)
        return false;
    m_word = page.pageString().mid(range->location, range->length);
    m_title->setText(m_word);
    if (m_dictionary) {
        m_definitions->setText(tr("Looking up…"));
        m_dictionary->define(m_word);
    } else {
        m_definitions->setText(tr("Definitions need a dictionary server on this computer, which is turned off."));
    }
    // The size is settled from the new texts before the panel is moved and shown.
    adjustSize();
    move(globalPosition);
    show();
    return true;
}

QString LookUpPanel::definitionText() const
{
    return m_definitions->text();
}
