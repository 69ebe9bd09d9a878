#pragma once

#include "model/style/ColorPalette.h"
#include "model/style/ToolColorDefaults.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// What the editing bar's colour button shows and does, without the button: the colours of the
// one selected page object, or with nothing (or several objects) selected the colours the
// current tool remembers; which of them are hidden; and what a choice in the colour popover or
// the colour dialog applies to the selection. A colour applied with no single object selected
// comes back as an announced "action" and becomes the tool's remembered colour. Main thread.
class ColorButtonModel : public QObject
{
    Q_OBJECT
public:
    using ColorValues = ToolColorDefaults::ColorValues;

    // Which colour of the selection is meant; the values are the colour dialog's tracking modes.
    enum class Role { none = 0, fill = 1, stroke = 2, textBackground = 3, text = 4 };
    struct ColorApplication
    {
        Role role;
        std::optional<QColor> color;
        bool operator==(const ColorApplication &) const = default;
    };
    // What the page view knows of the one selected object.
    struct SelectedObject
    {
        bool isChoiceField = false;
        bool isCallout = false;
        bool isStamp = false;
        bool isTextBox = false;
        bool isFreeText = false;
        bool isTextField = false;
        bool acceptsFill = false;
        bool acceptsTextColor = false;
        bool acceptsTextBackground = false;
        std::optional<QColor> color;
        std::optional<QColor> fillColor;
        std::optional<QColor> textColor;
        std::optional<QColor> textBackgroundColor;
    };
    struct SelectionReport
    {
        // Set when exactly one page object is selected.
        std::optional<SelectedObject> single;
        bool anyChoiceField = false;
        // The colours the page view has just set, by colour key.
        std::optional<ColorValues> action;
    };
    // The outcome of a choice in the popover: colours to apply, or the colour dialog to open on
    // a colour of the button's, editing `trackingMode`.
    struct ChoiceOutcome
    {
        QList<ColorApplication> applications;
        bool openColorPanel = false;
        std::optional<QColor> panelColor;
    };

    static inline const QString opacityIdentifier = QStringLiteral("opacity");

    // `highlightTag` answers the tag of the highlight pop-up's chosen item.
    ColorButtonModel(ToolColorDefaults &defaults, std::function<int()> highlightTag, QObject *parent = nullptr);

    int paletteState() const { return m_paletteState; }
    int toolState() const { return m_toolState; }
    std::optional<QColor> strokeColor() const { return m_stroke; }
    std::optional<QColor> fillColor() const { return m_fill; }
    std::optional<QColor> textColor() const { return m_text; }
    std::optional<QColor> backgroundColor() const { return m_background; }
    bool isEnabled() const { return m_enabled; }
    bool isStrokeColorHidden() const { return m_strokeHidden; }
    bool isFillColorHidden() const { return m_fillHidden; }
    bool isTextColorBordered() const { return m_textBordered; }
    bool isTextColorHidden() const { return m_textHidden; }
    bool isOpacityHidden() const { return m_opacityHidden; }
    Role colorPanelTrackingMode() const { return m_trackingMode; }

    // The colours a swatch shows: fill and ring, the text colours winning when they show.
    std::pair<std::optional<QColor>, std::optional<QColor>> swatchColors() const;

    void selectionChanged(const SelectionReport &report);
    // The page view's tool changed; `paletteState` is none when the change names no palette item.
    void toolChanged(int toolState, std::optional<int> paletteState, bool selectionEmpty);
    // A choice in the popover's tab `identifier`: a palette entry at `alpha`.
    ChoiceOutcome choose(const QString &identifier, const ColorPalette::Entry &entry, double alpha);
    // The colour dialog's colour changed while it shows: what to apply by the tracking mode.
    QList<ColorApplication> colorPanelChanged(const QColor &color) const;

signals:
    void changed();

private:
    void setPropertyValues(const ColorValues &values);
    ColorValues defaultsForPaletteState(int paletteState) const;
    std::optional<QColor> colorOfRole(Role role) const;

    ToolColorDefaults &m_defaults;
    std::function<int()> m_highlightTag;
    int m_paletteState = 3;
    int m_toolState = 0;
    std::optional<QColor> m_stroke;
    std::optional<QColor> m_fill;
    std::optional<QColor> m_text;
    std::optional<QColor> m_background;
    bool m_enabled = true;
    bool m_strokeHidden = false;
    bool m_fillHidden = false;
    bool m_textBordered = false;
    bool m_textHidden = false;
    bool m_opacityHidden = false;
    Role m_trackingMode = Role::none;
};
