#pragma once

#include "model/commands/Redaction.h"
#include "model/view/editing/MarkupChoice.h"

#include <QWidget>

class HighlightPopUpButton;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The top of the find window: the mode pop-up (Find, Replace, Redact, Highlight, and the
// checkable Ignore Case item), the search field, Previous and Next, the button that shows or
// hides the results, and the controls of the current mode, each mode's in a container of its
// own shown only in that mode. A busy bar runs while a search or an action does. It only tells
// what the user asked for; the find window does it. Main thread.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    enum Mode { find, replace, redact, highlight };

    explicit FindBar(QWidget *parent = nullptr);

    int mode() const;
    void setMode(int mode);
    bool ignoresCase() const { return m_ignoreCase; }
    QString replacementText() const;
    Redaction::Mode redactionMode() const;
    // The highlight pop-up's item: a highlight colour or another markup in its colour.
    MarkupChoice highlightChoice() const;
    HighlightPopUpButton *highlightButton() const { return m_highlightColor; }
    // Counts running searches and actions: the busy bar shows while any runs.
    void actionStarted();
    void actionEnded();
    bool isBusy() const { return m_actionsRunning > 0; }

    QComboBox *modeButton() const { return m_mode; }
    QLineEdit *searchField() const { return m_query; }
    QLineEdit *replacementField() const { return m_replacement; }
    QToolButton *showResultsButton() const { return m_showResults; }

Q_SIGNALS:
    // The search field's text changed, or Ignore Case did.
    void searchRequested(const QString &text);
    // Previous (3) or Next (2).
    void navigate(int tag);
    // The current mode's action on the chosen match, or on all.
    void actOnSelected();
    void actOnAll();
    void resultsShown(bool shown);

private:
    QWidget *modeContainer(const QString &one, const QString &all, const QList<QWidget *> &controls);
    // The Ignore Case item turns case on or off and searches again; the mode stays.
    void ignoreCaseChosen(int index);

    QComboBox *m_mode;
    QLineEdit *m_query;
    QToolButton *m_showResults;
    QLineEdit *m_replacement;
    QComboBox *m_redactionStyle;
    HighlightPopUpButton *m_highlightColor;
    QProgressBar *m_busy;
    QList<QWidget *> m_containers;
    int m_currentMode = find;
    bool m_ignoreCase = true;
    int m_actionsRunning = 0;
};
