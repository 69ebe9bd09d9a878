#pragma once

#include <QBPDFKit/annotations/ChoiceOptionsController.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;
class UserDefaults;

// The form properties of the selected fields as the properties panel's form controls show and
// set them: each control usable only when every selected field has its property, a value that
// differs between the fields shown as mixed, and a change written to every selected field
// that has the property (into the file's field dictionaries; no undo step). Widget-free.
// Main thread.
class FieldProperties
{
public:
    enum class State { off, on, mixed, disabled };
    struct Check
    {
        State state = State::disabled;
        QString title;
    };
    struct Entry
    {
        bool enabled = false;
        QString text;
        // The fields differ: the entry is empty and shows "-" as its placeholder.
        bool mixed = false;
    };
    // What the default-value entry stands for: a text field's default, a button's checked value.
    enum class DefaultCaption { none, defaultText, checkedValue };
    // The choices table: hidden, shown but not usable (several choice fields), bound to the one.
    enum class Choices { hidden, shown, bound };
    struct Styles
    {
        bool shown = false;
        // None while the check boxes and radio buttons differ.
        std::optional<quint8> style;
    };
    struct Controls
    {
        Check required, checkByDefault, multiline, sizeToFit, scroll, hasCharacterLimit;
        Entry characterLimit, defaultValue, tooltip;
        DefaultCaption defaultCaption = DefaultCaption::none;
        Choices choices = Choices::hidden;
        // The options (name and export value) of the one choice field the table is bound to.
        QList<qbpdf::ChoiceOption> choiceItems;
        Styles styles;
    };

    // The form fields among the selection, in its order.
    explicit FieldProperties(const QList<std::shared_ptr<RZPDFImprint>> &selection);

    bool isEmpty() const { return m_fields.isEmpty(); }
    Controls controls() const;

    void setRequired(bool on);
    void setCheckByDefault(bool on);
    // Multi-line text; for combo boxes their own text, for list boxes several selections.
    void setMultiline(bool on);
    // On also turns scrolling off.
    void setSizeToFit(bool on);
    void setScroll(bool on);
    // Off removes the limit; on waits for a number.
    void setHasCharacterLimit(bool on);
    // False, nothing changed, for a count below 0 or above kMostCharacters; 0 removes the limit.
    static constexpr int kMostCharacters = 65535;
    bool setCharacterLimit(qint64 limit);
    // A text field's default value, a button's checked value.
    void setDefaultValue(const QString &text);
    void setTooltip(const QString &text);
    // The check-box and radio glyph (0 check … 5 star) of every button, kept in `defaults` for
    // new ones; false, nothing changed, for another number.
    bool setStyle(int style, UserDefaults &defaults);

    // The choices table's add and remove buttons and its cells, over the one choice field it is
    // bound to: false, nothing changed, without that field or for a row it does not have. A
    // removed option that was chosen is no longer part of the value.
    bool addChoice(const qbpdf::ChoiceOption &option);
    bool removeChoice(qsizetype row);
    bool setChoice(qsizetype row, const qbpdf::ChoiceOption &option);

private:
    // Changes the options of the one bound choice field, then stores and draws it.
    bool changeChoices(const std::function<bool(qbpdf::ChoiceOptionsController &)> &change);

    QList<std::shared_ptr<RZPDFImprint>> m_fields;
};
