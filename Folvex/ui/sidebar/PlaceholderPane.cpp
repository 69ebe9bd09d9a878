/*
 * Makes the centred title label on first request, or again once deleted.
 */
#include "ui/sidebar/PlaceholderPane.h"

#include <QLabel>

QWidget *PlaceholderPane::widget()
{
    if (!m_label) {
        m_label = new QLabel(m_title);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setObjectName(m_title);
    }
    return m_label;
}
