/*
 * Lays out the editing preferences as a form and writes a change to QBPreferencesManager as soon
 * as it is made, with no apply step. Plain settings are rows bound to a getter and a setter
 * through the base class helpers. The font and the three highlight colours have handlers of their
 * own, which store the value, redraw the sample from it and then call didChange with the control
 * concerned.
 */
#include "ui/preferences/QBPreferencesEditingViewController.h"

#include "platform/EngineDefaultFont.h"
#include "services/settings/QBPreferencesManager.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QBPreferencesEditingViewController::QBPreferencesEditingViewController(QBPreferencesManager &preferences, QWidget *parent)
    : QBPreferencesViewController(tr("Editing"), parent), m_preferences(preferences)
{
    auto *form = new QFormLayout(this);
    m_fontExample = new QLabel(this);
    m_fontExample->setAlignment(Qt::AlignCenter);
    // The width is fixed here, while updateFontExample sets the height to suit the font.
    m_fontExample->setFixedWidth(int(fontExampleWidth));
    auto *fontButton = new QPushButton(tr("Select…"), this);
    connect(fontButton, &QPushButton::clicked, this, &QBPreferencesEditingViewController::selectFont);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontExample);
    fontRow->addWidget(fontButton);
    form->addRow(tr("Default font:"), fontRow);
    updateFontExample();

    auto *wellRow = new QHBoxLayout;
    // The colours stand in the same order as the wells; changeCustomHighlightColor relies on the
    // well's position to pick the setter.
    const QColor colors[3] = {preferences.customHighlightColor(), preferences.customHighlightColor2(), preferences.customHighlightColor3()};
    for (int index = 0; index < 3; ++index) {
        QPushButton *well = m_highlightWells[index] = new QPushButton(this);
        showColorInWell(well, colors[index]);
        connect(well, &QPushButton::clicked, this, [this, well] {
            const QColor chosen = QColorDialog::getColor(well->property("color").value<QColor>(), this);
            // Cancelling the dialog gives an invalid colour, which leaves the preference alone.
            if (chosen.isValid())
                changeCustomHighlightColor(well, chosen);
        });
        wellRow->addWidget(well);
    }
    form->addRow(tr("Highlight colours:"), wellRow);

    // The getters and setters copy this pointer, so the manager must live as long as the rows.
    QBPreferencesManager *p = &m_preferences;
    // Labels and values are matched by position: "Millimetres" is stored as 2. Both lists must
    // keep the same length and order.
    addChoice(form, tr("Measurement units:"), {tr("Points"), tr("Inches"), tr("Millimetres")}, {0, 1, 2},
              [p] { return p->measurementUnits(); }, [p](qint64 v) { p->setMeasurementUnits(v); });
    addChoice(form, tr("Lock images:"), {tr("None"), tr("Large images"), tr("All images")}, {0, 1, 2},
              [p] { return p->lockImages(); }, [p](qint64 v) { p->setLockImages(v); });
    // The setting is a float but the choices are whole numbers, so the getter cuts off any
    // fraction: 2.5 is looked up as 2.
    addChoice(form, tr("Arrow keys move by:"), {tr("1 pt"), tr("2 pt"), tr("5 pt"), tr("10 pt")}, {1, 2, 5, 10},
              [p] { return qint64(p->keyboardIncrement()); }, [p](qint64 v) { p->setKeyboardIncrement(float(v)); });
    addChoice(form, tr("Grid every:"), {tr("9 pt"), tr("18 pt"), tr("36 pt"), tr("72 pt")}, {9, 18, 36, 72},
              [p] { return qint64(p->gridlineEvery()); }, [p](qint64 v) { p->setGridlineEvery(float(v)); });
    addCheckBox(form, tr("Return to the selection tool after creating an object"), [p] { return p->autoSwitchSelectionTool(); },
                [p](bool v) { p->setAutoSwitchSelectionTool(v); });
    addCheckBox(form, tr("Show alignment guides"), [p] { return p->showGuides(); }, [p](bool v) { p->setShowGuides(v); });
    addCheckBox(form, tr("Keep tools selected"), [p] { return p->keepToolsSelected(); }, [p](bool v) { p->setKeepToolsSelected(v); });
    addCheckBox(form, tr("Add my name to annotations"), [p] { return p->addNameToAnnotations(); }, [p](bool v) { p->setAddNameToAnnotations(v); });
    addTextField(form, tr("Name:"), [p] { return p->name(); }, [p](const QString &v) { p->setName(v); });
}

// The dialog is made once and has no buttons, so each font picked takes effect at once through
// changeFont. The signal is connected after construction, so setting the initial font does not
// count as a change.
void QBPreferencesEditingViewController::selectFont()
{
    if (!m_fontDialog) {
        m_fontDialog = new QFontDialog(m_preferences.defaultFont(), this);
        m_fontDialog->setOption(QFontDialog::NoButtons);
        connect(m_fontDialog, &QFontDialog::currentFontChanged, this, &QBPreferencesEditingViewController::changeFont);
    }
    m_fontDialog->show();
    m_fontDialog->raise();
    m_fontDialog->activateWindow();
}

void QBPreferencesEditingViewController::changeFont(const QFont &font)
{
    // Stored first, because updateFontExample reads the font back from the preferences.
    m_preferences.setDefaultFont(font);
    setEngineDefaultFont(font);
    updateFontExample();
    didChange(m_fontDialog);
}

void QBPreferencesEditingViewController::changeCustomHighlightColor(QObject *sender, const QColor &color)
{
    QColor translucent = color;
    // The alpha is replaced whatever colour was picked, so that highlighted text stays visible
    // beneath it.
    translucent.setAlphaF(highlightAlpha);
    if (sender == m_highlightWells[0])
        m_preferences.setCustomHighlightColor(translucent);
    else if (sender == m_highlightWells[1])
        m_preferences.setCustomHighlightColor2(translucent);
    else if (sender == m_highlightWells[2])
        m_preferences.setCustomHighlightColor3(translucent);
    // The sender is repainted just when it is one of the three wells, with the translucent colour
    // that was stored.
    if (auto *well = qobject_cast<QPushButton *>(sender); well && std::find(std::begin(m_highlightWells), std::end(m_highlightWells), well) != std::end(m_highlightWells))
        showColorInWell(well, translucent);
    didChange(sender);
}

void QBPreferencesEditingViewController::updateFontExample()
{
    const QFont font = m_preferences.defaultFont();
    const QString text = u"%1 %2"_s.arg(font.family()).arg(font.pointSizeF(), 0, 'f', 2);
    QFont shown = font;
    QSizeF size = QFontMetricsF(shown).size(0, text);
    // The words keep the real size; only the display shrinks, and never below 1 pt.
    while ((size.height() + 6 > initialFontExampleHeight || size.width() + 6 > fontExampleWidth) && shown.pointSizeF() > 1) {
        shown.setPointSizeF(std::max(shown.pointSizeF() - 1, 1.0));
        size = QFontMetricsF(shown).size(0, text);
    }
    m_fontExample->setFont(shown);
    m_fontExample->setText(text);
    // Rounded up so that the text is not clipped: a height of 17.3 gives 23.3 with the margin,
    // hence 24.
    m_fontExample->setFixedHeight(int(std::ceil(size.height() + 6)));
}

void QBPreferencesEditingViewController::hideEvent(QHideEvent *event)
{
    // The font dialog is a separate window that does not block this one, so it would otherwise
    // stay open after the page is hidden.
    if (m_fontDialog)
        m_fontDialog->close();
    QBPreferencesViewController::hideEvent(event);
}

void QBPreferencesEditingViewController::showColorInWell(QPushButton *well, const QColor &color)
{
    // The property is what the click handler reads as the starting colour of the dialog, so it
    // must be set along with the style.
    well->setProperty("color", color);
    // HexArgb puts the alpha first, as Qt style sheets expect: half-transparent yellow is
    // #80ffff00.
    well->setStyleSheet(u"background-color: %1; min-width: 32px;"_s.arg(color.name(QColor::HexArgb)));
}
