#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

#include <QPointer>

class QBPreferencesManager;
class QFontDialog;
class QLabel;
class QPushButton;

// Editing: the default font (chosen in a live font dialog, shown as an example), the three
// custom highlight colours, and the editing settings.
class QBPreferencesEditingViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    static constexpr double fontExampleWidth = 260;
    static constexpr double initialFontExampleHeight = 40;
    // Highlight colours chosen here are always this transparent.
    static constexpr float highlightAlpha = 0.4f;

    explicit QBPreferencesEditingViewController(QBPreferencesManager &preferences, QWidget *parent = nullptr);

    QLabel *fontExample() const { return m_fontExample; }
    QPushButton *highlightColorWell(int index) const { return m_highlightWells[index]; }

    // Opens the font dialog on the default font; each font chosen in it goes to changeFont.
    void selectFont();
    // Stores the font as the default font, hands it to the engine, shows it and announces it.
    void changeFont(const QFont &font);
    // Stores a well's colour with the highlight alpha into that well's preference and announces
    // it; a sender that is none of the wells stores nothing.
    void changeCustomHighlightColor(QObject *sender, const QColor &color);
    // Shows the default font's name and size in that font, shrunk (not below 1 pt) to fit.
    void updateFontExample();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showColorInWell(QPushButton *well, const QColor &color);

    QBPreferencesManager &m_preferences;
    QLabel *m_fontExample = nullptr;
    QPushButton *m_highlightWells[3] = {};
    QPointer<QFontDialog> m_fontDialog;
};
