#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class UserDefaults;

// What the export panel offers and what the user chose there, without widgets: the targets by
// tag, the conversion languages, the image options (colour mode, resolution, one file per page)
// and which of them a target shows. The choices start from the user defaults and go back into
// them with save(). Main thread.
class ExportChoices
{
public:
    // Tags of the targets: negative ones are local exports, the others conversions.
    enum Tag : int {
        docx = 13,
        xlsx = 14,
        plainText = -104,
        richText = -105,
        tiff = -1,
        jpeg = -2,
        png = -3,
        flattenedPDF = -103,
    };
    // How the panel ends: Cancel, Export, or Export of a flattened PDF the document may not give.
    enum ReturnCode : int { cancelled = 0, exported = 1, flatteningNotPermitted = 1001 };
    enum ColorMode : int { color = 0, grayscale = 1, oneBit = 2 };
    // Which page of the options area a target shows.
    enum class OptionsTab { languages = 0, images = 1 };

    struct Target
    {
        int tag;
        QString title;
    };
    struct Language
    {
        QString name;
        QString code;
        bool enabled = false;
    };

    // The panel's targets in menu order.
    static QList<Target> targets();
    static QList<Language> defaultConvertLanguages();
    static const QList<int> &resolutions();
    // Registers the defaults of the resolution, the colour mode and one file per page.
    static void registerDefaults(UserDefaults &defaults);
    // The extension of a target's result file (of each page's file for images).
    static QString extension(int tag);
    // The name offered for the result: `base` with the extension, or `base` alone for a folder.
    static QString resultName(const QString &base, int tag, bool separateFiles);

    // `interfaceLanguage` is the two-letter code of the interface's language ("de"); on the first
    // use it decides which conversion language starts enabled.
    ExportChoices(UserDefaults &defaults, const QString &interfaceLanguage);

    // The shown languages, sorted by name; Japanese, Chinese and Korean are never shown.
    const QList<Language> &languages() const { return m_languages; }
    void setLanguageEnabled(qsizetype index, bool enabled);
    // The languages as they are stored ("convertLanguages") and handed to a converter.
    QVariantList storedLanguages() const;
    // The OCR helper's converter of a conversion target ("Converters.Text.DOCX"); empty for
    // other targets.
    static QString converterName(int tag);
    // The first language the stored list had enabled (the table scrolls to it); -1 for none.
    qsizetype firstEnabledLanguage() const { return m_firstEnabled; }

    int conversionType() const { return m_conversionType; }
    // Selects a target; a tag that no target has selects the first.
    void selectConversionType(int tag);
    bool isLocalExport() const { return m_conversionType < 0; }
    bool isLocalConversion() const { return m_conversionType == docx || m_conversionType == xlsx; }
    bool showsOptions() const { return m_showsOptions; }
    OptionsTab optionsTab() const { return m_optionsTab; }

    int colorMode() const { return m_colorMode; }
    void setColorMode(int mode);
    int dpi() const { return m_dpi; }
    void setDpi(int dpi);
    bool exportToSeparateFilesPreference() const { return m_separatePreference; }
    void setExportToSeparateFilesPreference(bool separate) { m_separatePreference = separate; }
    bool oneBitEnabled() const { return m_oneBitEnabled; }
    bool supportsSavingToSingleFile() const { return m_supportsSingleFile; }
    // Whether the user may choose one file per page; otherwise it shows as it must be.
    bool separateFilesChoosable() const { return isImage(m_conversionType) && m_supportsSingleFile; }
    // Whether the export writes a folder of one file per page.
    bool exportToSeparateFiles() const;
    // Bits per pixel of page images in the chosen colour mode.
    int bitsPerPixel() const;

    // Saves the choices, then answers how the panel ends with Export.
    ReturnCode exportCode(bool canPrint);
    // Writes the languages (with the user's check marks), the target and the image options.
    void save();

    static bool isImage(int tag) { return tag == tiff || tag == jpeg || tag == png; }

private:
    void loadLanguages(const QString &interfaceLanguage);
    void updateImageOptions();

    UserDefaults &m_defaults;
    QList<Language> m_languages;
    qsizetype m_firstEnabled = -1;
    int m_conversionType = docx;
    bool m_showsOptions = false;
    OptionsTab m_optionsTab = OptionsTab::languages;
    int m_colorMode = color;
    int m_dpi = 200;
    bool m_separatePreference = false;
    bool m_oneBitEnabled = true;
    bool m_supportsSingleFile = false;
};
