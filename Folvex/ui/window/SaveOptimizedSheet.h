#pragma once

#include "model/optimise/SaveOptimizedSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The window-modal Save Optimized sheet: per class of images (colour, grey, one-bit) whether
// and to what resolution they are resampled, and for colour and grey how they are recompressed;
// whether metadata goes and whether an image is replaced only by a smaller one. Every change is
// stored at once in the user defaults (Cancel keeps it); Save accepts and the caller reads
// `settings()`. Main thread.
class SaveOptimizedSheet : public QDialog
{
    Q_OBJECT
public:
    explicit SaveOptimizedSheet(UserDefaults &storage, QWidget *parent = nullptr);

    RZPDFOptimizeSettings settings() const { return m_settings.settings(); }
    void resetToDefaults();

    // The controls of a class of images.
    struct ClassControls
    {
        QCheckBox *resample = nullptr;
        QSpinBox *toDPI = nullptr;
        QSpinBox *aboveDPI = nullptr;
        QComboBox *format = nullptr;
        QComboBox *quality = nullptr;
    };
    const ClassControls &color() const { return m_color; }
    const ClassControls &gray() const { return m_gray; }
    const ClassControls &monochrome() const { return m_monochrome; }
    QCheckBox *removeMetadataCheckBox() const { return m_removeMetadata; }
    QCheckBox *optimizeIfSavingCheckBox() const { return m_optimizeIfSaving; }

private:
    // The settings of one class; the format and quality are absent for one-bit images.
    struct ClassSettings
    {
        UserDefaultsBacked<bool> &resample;
        UserDefaultsBacked<qint64> &toDPI;
        UserDefaultsBacked<qint64> &aboveDPI;
        UserDefaultsBacked<qint64> *format;
        UserDefaultsBacked<qint64> *quality;
    };
    ClassControls addClass(const QString &title, const ClassSettings &settings, class QGridLayout *grid, int row);
    QCheckBox *addCheckBox(const QString &title, UserDefaultsBacked<bool> &setting);
    // Shows the stored settings in every control.
    void refresh();

    SaveOptimizedSettings m_settings;
    ClassControls m_color;
    ClassControls m_gray;
    ClassControls m_monochrome;
    QCheckBox *m_removeMetadata = nullptr;
    QCheckBox *m_optimizeIfSaving = nullptr;
};
