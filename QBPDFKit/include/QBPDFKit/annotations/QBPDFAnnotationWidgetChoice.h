#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

#include <QList>

// A "Ch" field widget: a list box, or a combo box with the combo flag. Reads the options
// ("Opt", inherited) with their display names and export values, the top index ("TI") and the
// selection ("I"), and writes them back with the value in makeField. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetChoice : public QBPDFAnnotationWidget
{
public:
    struct Option
    {
        QString name;
        // Empty when the option has a display text only.
        QString value;
        bool operator==(const Option &) const = default;
    };

    static std::shared_ptr<QBPDFAnnotationWidgetChoice> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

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

    const QList<Option> &options() const { return m_options; }
    void setOptions(const QList<Option> &options) { m_options = options; }
    quint64 topIndex() const { return m_topIndex; }
    qsizetype numberOfItems() const { return m_options.size(); }
    // The display name of an option; a null string past the end.
    QString valueForItemAtIndex(qsizetype index) const;
    QString exportValueForTitle(const QString &title) const;
    QString exportValueForIndex(qsizetype index) const;
    // The last option whose export value (or, without one, whose name) is `value`; -1 for none.
    qsizetype exportIndexForValue(const QString &value) const;
    // Selected option indexes, ascending; none while no selection was read or set.
    std::optional<QList<qsizetype>> selection() const { return m_selection; }
    void setSelection(const QList<qsizetype> &indexes);
    // The options matching the value (each element of an array value), known ones only.
    QList<qsizetype> indexSetForCurrentSelection() const;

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

    QList<Option> m_options;
    quint64 m_topIndex = 0;
    std::optional<QList<qsizetype>> m_selection;
};
