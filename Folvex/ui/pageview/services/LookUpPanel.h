#pragma once

#include <QFrame>
#include <QPointF>

class DictionaryClient;
class QBPDFPage;
class QLabel;

// "Look Up": a small panel at the pointer that names the word under it and, when the user has
// turned on the dictionary server on this computer, its definitions. Without a word under the
// pointer (a single character, white space, between pages) nothing is shown and the caller
// does its default. Main thread.
class LookUpPanel : public QFrame
{
    Q_OBJECT
public:
    // `dictionaryPort`: the loopback port of a DICT server to ask; none (0) keeps the look-up
    // on this page, which is the default.
    explicit LookUpPanel(quint16 dictionaryPort = 0, QWidget *parent = nullptr);

    // Shows the word at the page-space point next to `globalPosition`; false when there is none.
    bool lookUp(QBPDFPage &page, QPointF point, const QPoint &globalPosition);
    QString word() const { return m_word; }
    QString definitionText() const;

private:
    QString m_word;
    QLabel *m_title;
    QLabel *m_definitions;
    DictionaryClient *m_dictionary = nullptr;
};
