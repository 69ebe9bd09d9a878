#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/ChoiceOptionsController.h>
#include <QBPDFKit/annotations/DefaultAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

#include <QList>

class QAbstractItemModel;

// A "Ch" field widget: a list box, or a combo box with the combo flag. Reads the options
// ("Opt", inherited) with their display names and export values, the top index ("TI") and the
// selection ("I"), and writes them back with the value in makeField. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetChoice : public QBPDFAnnotationWidget
{
public:
    using Option = qbpdf::ChoiceOption;

    static std::shared_ptr<QBPDFAnnotationWidgetChoice> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

    // A new list box (or combo box) named `name` with the value /Off and no options.
    static std::shared_ptr<QBPDFAnnotationWidgetChoice> initChoice(const QString &name, bool isCombo,
                                                                   const std::shared_ptr<QBPDFPage> &page);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeChoice; }
    QBPDFDictionaryMap makeField() const override;

    bool multiSelect() const { return fieldFlags() & kMultiSelect; }
    // Switching it off keeps only the first selected option.
    void setMultiSelect(bool on);
    bool combo() const { return fieldFlags() & kCombo; }
    bool allowEdit() const { return fieldFlags() & kEdit; }
    void setAllowEdit(bool on) { setFieldFlag(kEdit, on); }
    bool displaySorted() const { return fieldFlags() & kSort; }
    bool doNotSpellCheck() const { return fieldFlags() & kDoNotSpellCheck; }
    bool commitOnSelectionChange() const { return fieldFlags() & kCommitOnSelectionChange; }

    const QList<Option> &options() const { return m_controller->options(); }
    void setOptions(const QList<Option> &options) { m_controller->setOptions(options); }
    // The options and the selection as the application's editors bind them.
    std::shared_ptr<qbpdf::ChoiceOptionsController> optionsController() const { return m_controller; }
    void setOptionsController(const std::shared_ptr<qbpdf::ChoiceOptionsController> &controller);
    quint64 topIndex() const { return m_topIndex; }
    qsizetype numberOfItems() const { return options().size(); }
    // The display name of an option; a null string past the end.
    QString valueForItemAtIndex(qsizetype index) const;
    // A combo box's data source answers.
    qsizetype numberOfItemsInComboBox() const { return numberOfItems(); }
    QString comboBoxObjectValueForItemAtIndex(qsizetype index) const { return valueForItemAtIndex(index); }
    // Replaces the rows of a pop-up's list (column 0) with the options' display names.
    void populatePopUp(QAbstractItemModel &popUp) const;
    QString exportValueForTitle(const QString &title) const;
    QString exportValueForIndex(qsizetype index) const;
    // The last option whose export value (or, without one, whose name) is `value`; -1 for none.
    qsizetype exportIndexForValue(const QString &value) const;
    // The option whose export value, or else whose title, is `value`; -1 for none.
    qsizetype indexForValueOrTitle(const QString &value) const;
    // Chooses the options named by export value or title and stores them as the selection and
    // the value (a value no option has stays as given: a combo box's own text). Answers the texts
    // the field shows; drawing them and `update()` are the caller's.
    QStringList chooseValues(const QStringList &values);
    // Selected option indexes, ascending; none while no selection was read or set.
    std::optional<QList<qsizetype>> selection() const { return m_controller->selectionIndexes(); }
    void setSelection(const QList<qsizetype> &indexes);
    // The options matching the value (each element of an array value), known ones only.
    QList<qsizetype> indexSetForCurrentSelection() const;

    // A choice field has no single export value; setExportValue sets the value to the text
    // and drops the appearance.
    QString exportValue() const { return QString(); }
    void setExportValue(const QString &value);
    // The value as the field's format script shows it (the application's drawing uses it).
    QString formattedValue() const { return m_formattedValue; }
    void setFormattedValue(const QString &value) { m_formattedValue = value; }

    // Appearance settings: "BC" of "MK" (made when missing), without a redraw; the text colour
    // and font of the inherited "DA".
    void setBorderColor(const std::optional<QBPDFColor> &color) { setCharacteristicColor(QStringLiteral("BC"), color); }
    void setWidgetFillColor(const std::optional<QBPDFColor> &color) override { setCharacteristicColor(QStringLiteral("BG"), color); }
    QBPDFColor color() const { return QBPDFColor::blackColor(); }
    QString fontName() const { return defaultAppearance().fontName.value_or(QString()); }
    double fontSize() const { return defaultAppearance().fontSize.value_or(0); }
    std::optional<QBPDFColor> textColor() const { return defaultAppearance().color; }
    // References of the resources copied into the last appearance.
    const QBPDFArrayList &subobjects() const { return m_subs; }

    // Regenerates the normal appearance from page 1 of document() (the application's drawing
    // of the field); false, and nothing changed, without one.
    bool update();

    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetChoice() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QString exportValueOf(const Option &option) const { return option.value.isEmpty() ? option.name : option.value; }
    qbpdf::DefaultAppearance defaultAppearance() const
    {
        return qbpdf::DefaultAppearance::parse(inheritedDefaultAppearance());
    }

    std::shared_ptr<qbpdf::ChoiceOptionsController> m_controller = std::make_shared<qbpdf::ChoiceOptionsController>();
    // "Opt" as read, and the options it gave.
    QBPDFObjectPtr m_readOptions;
    QList<Option> m_readOptionList;
    quint64 m_topIndex = 0;
    QString m_formattedValue;
    QBPDFArrayList m_subs;
};
