#pragma once

#include "model/pagenumbers/HeaderFooterModel.h"

#include <QDialog>

class PageNumberingPreview;
class QBPreferencesManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The window-modal sheet in which the user sets up one header or footer line: three texts, a
// page number and its style, the page range, the first number, the margins and the font and
// colour (kept in the preferences), with a schematic preview. It edits its HeaderFooterModel
// only; Insert (the default button, tag 1) remembers the settings and accepts, and the caller
// stamps `settings()`. One per page view, so the range and texts last between openings.
class HeaderFooterSheet : public QDialog
{
    Q_OBJECT
public:
    HeaderFooterSheet(QBPreferencesManager &preferences, QWidget *parent = nullptr);

    HeaderFooterModel &model() { return m_model; }
    // The document's page count, before each opening.
    void setPageCount(quint64 count);
    // The stamping's dictionary, in the preference font and colour.
    QVariantMap settings() const;

    QLabel *lineLabel() const { return m_lineLabel; }
    QComboBox *positionPopUp() const { return m_position; }
    QComboBox *alignmentPopUp() const { return m_alignment; }
    QComboBox *formatPopUp() const { return m_format; }
    QCheckBox *pageNumberingCheckBox() const { return m_numbering; }
    QLineEdit *textField(int slot) const { return m_texts[slot]; }
    QLabel *leftOrOtherLabel() const { return m_textLabels[0]; }
    QComboBox *templateComboBox() const { return m_template; }
    QLineEdit *fromPageField() const { return m_from; }
    QLineEdit *toPageField() const { return m_to; }
    QSpinBox *startingPageField() const { return m_startingPage; }
    QWidget *batesOptions() const { return m_batesOptions; }
    QWidget *advancedOptions() const { return m_advancedOptions; }
    QPushButton *insertButton() const { return m_insert; }
    PageNumberingPreview *preview() const { return m_preview; }

    void insertPageNumber() { insertField(QStringLiteral("&[Page]")); }
    void insertNumberOfPages() { insertField(QStringLiteral("&[Pages]")); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildNumberOptions();
    QWidget *buildAdvancedOptions();
    void connectControls();
    void insertField(const QString &field);
    void readRange();
    void selectFont();
    void selectColor();
    // Shows the model in every control.
    void refresh();
    void updateFontExample();
    void insertPressed();

    QBPreferencesManager &m_preferences;
    HeaderFooterModel m_model;
    QLabel *m_lineLabel = nullptr;
    QComboBox *m_position = nullptr;
    QComboBox *m_alignment = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_numbering = nullptr;
    QCheckBox *m_firstPage = nullptr;
    QCheckBox *m_advanced = nullptr;
    QLineEdit *m_texts[3] = {};
    QLabel *m_textLabels[3] = {};
    QLineEdit *m_prefix = nullptr;
    QSpinBox *m_digits = nullptr;
    QSpinBox *m_startingPage = nullptr;
    QComboBox *m_template = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QSpinBox *m_leftMargin = nullptr;
    QSpinBox *m_rightMargin = nullptr;
    QSpinBox *m_verticalMargin = nullptr;
    QLabel *m_fontExample = nullptr;
    QWidget *m_batesOptions = nullptr;
    QWidget *m_advancedOptions = nullptr;
    QPushButton *m_insert = nullptr;
    PageNumberingPreview *m_preview = nullptr;
};
