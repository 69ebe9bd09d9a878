/*
 * Ties each control to one stored setting in both directions. A control's signal writes its
 * setting, and refresh() copies the settings back into the controls and works out which of them
 * are enabled. The check boxes and spin boxes are silenced during that copy, so showing a value
 * does not store it again. refresh() needs all the controls to exist, so the constructor calls it
 * last.
 */
#include "ui/window/SaveOptimizedSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

SaveOptimizedSheet::SaveOptimizedSheet(UserDefaults &storage, QWidget *parent)
    : QDialog(parent), m_settings(storage)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Save Optimized"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Each class is given three grid rows, for title, resampling and compression, hence the starts
    // at 0, 3 and 6. The monochrome class leaves its third row empty.
    m_color = addClass(tr("Color Images"),
                       {m_settings.colorResample, m_settings.colorToDPI, m_settings.colorAboveDPI,
                        &m_settings.colorFormat, &m_settings.colorQuality},
                       grid, 0);
    m_gray = addClass(tr("Grayscale Images"),
                      {m_settings.grayResample, m_settings.grayToDPI, m_settings.grayAboveDPI, &m_settings.grayFormat,
                       &m_settings.grayQuality},
                      grid, 3);
    m_monochrome = addClass(tr("Monochrome Images"),
                            {m_settings.monochromeResample, m_settings.monochromeToDPI, m_settings.monochromeAboveDPI,
                             nullptr, nullptr},
                            grid, 6);
    layout->addLayout(grid);
    m_removeMetadata = addCheckBox(tr("Remove Metadata"), m_settings.removeMetadata);
    m_optimizeIfSaving = addCheckBox(tr("Replace Images Only When Smaller"), m_settings.optimizeIfSaving);
    layout->addWidget(m_removeMetadata);
    layout->addWidget(m_optimizeIfSaving);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    // The reset role neither accepts nor rejects, so the sheet stays open and shows the defaults.
    QPushButton *reset = buttons->addButton(tr("Reset to Defaults"), QDialogButtonBox::ResetRole);
    connect(reset, &QPushButton::clicked, this, &SaveOptimizedSheet::resetToDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Gives the controls their first real values; until here they hold the widgets' own defaults.
    refresh();
}

SaveOptimizedSheet::ClassControls SaveOptimizedSheet::addClass(const QString &title, const ClassSettings &settings,
                                                               QGridLayout *grid, int row)
{
    ClassControls controls;
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), this), row, 0, 1, 4);
    controls.resample = new QCheckBox(tr("Downsample to"), this);
    controls.toDPI = new QSpinBox(this);
    controls.aboveDPI = new QSpinBox(this);
    for (QSpinBox *field : {controls.toDPI, controls.aboveDPI}) {
        // Set before valueChanged is connected: a new spin box holds 0, which this range lifts to
        // 1, and a connected handler would store that 1 over the user's setting.
        field->setRange(1, 9999);
        field->setSuffix(tr(" dpi"));
    }
    grid->addWidget(controls.resample, row + 1, 0);
    grid->addWidget(controls.toDPI, row + 1, 1);
    grid->addWidget(new QLabel(tr("for images above"), this), row + 1, 2);
    grid->addWidget(controls.aboveDPI, row + 1, 3);
    // The capture binds to the setting inside m_settings, not to the `settings` argument, which is
    // a temporary that ends with the constructor's call. The handlers therefore stay valid as long
    // as the dialog's settings do.
    connect(controls.resample, &QCheckBox::toggled, this, [this, &setting = settings.resample](bool on) {
        setting.setValue(on);
        // The two resolution fields are enabled only while resampling is on.
        refresh();
    });
    connect(controls.toDPI, &QSpinBox::valueChanged, this, [&setting = settings.toDPI](int dpi) { setting.setValue(dpi); });
    connect(controls.aboveDPI, &QSpinBox::valueChanged, this,
            [&setting = settings.aboveDPI](int dpi) { setting.setValue(dpi); });
    // A class without a format keeps null format and quality controls, so refresh() must not call
    // showFormat for it.
    if (!settings.format)
        return controls;
    controls.format = new QComboBox(this);
    // The position in each list is the number stored, so the order must not change: JPEG is 2
    // here, and High is 3 in the quality list.
    controls.format->addItems({tr("Keep Compression"), tr("Lossless"), tr("JPEG")});
    controls.quality = new QComboBox(this);
    controls.quality->addItems({tr("Lowest"), tr("Low"), tr("Medium"), tr("High"), tr("Highest")});
    grid->addWidget(new QLabel(tr("Compression:"), this), row + 2, 0);
    grid->addWidget(controls.format, row + 2, 1);
    grid->addWidget(new QLabel(tr("Quality:"), this), row + 2, 2);
    grid->addWidget(controls.quality, row + 2, 3);
    connect(controls.format, &QComboBox::activated, this, [this, setting = settings.format](int code) {
        setting->setValue(code);
        // The format can decide whether the quality applies, so the quality pop-up's state is
        // worked out again.
        refresh();
    });
    connect(controls.quality, &QComboBox::activated, this, [setting = settings.quality](int index) { setting->setValue(index); });
    return controls;
}

QCheckBox *SaveOptimizedSheet::addCheckBox(const QString &title, UserDefaultsBacked<bool> &setting)
{
    auto *box = new QCheckBox(title, this);
    connect(box, &QCheckBox::toggled, this, [&setting](bool on) { setting.setValue(on); });
    return box;
}

void SaveOptimizedSheet::resetToDefaults()
{
    m_settings.resetToDefaults();
    // Resetting changes only the stored settings; the controls follow here.
    refresh();
}

void SaveOptimizedSheet::refresh()
{
    const auto show = [](const ClassControls &controls, bool resample, qint64 to, qint64 above) {
        // Without these, showing a value could change it. A stored 20000 is displayed as 9999, the
        // top of the range, and valueChanged would write 9999 back. A changed check box would also
        // call refresh() again from within itself.
        const QSignalBlocker blockers[] = {QSignalBlocker(controls.resample), QSignalBlocker(controls.toDPI),
                                           QSignalBlocker(controls.aboveDPI)};
        controls.resample->setChecked(resample);
        controls.toDPI->setValue(int(to));
        controls.toDPI->setEnabled(resample);
        controls.aboveDPI->setValue(int(above));
        controls.aboveDPI->setEnabled(resample);
    };
    const auto showFormat = [](const ClassControls &controls, qint64 format, qint64 quality, bool qualityOn) {
        // Clamped to the listed items, so a stored format of 7 shows as JPEG while the stored 7
        // stays until the user chooses. The pop-ups need no blocker, since their handlers listen
        // to `activated`, which setCurrentIndex does not emit.
        controls.format->setCurrentIndex(int(std::clamp<qint64>(format, 0, 2)));
        controls.quality->setCurrentIndex(int(std::clamp<qint64>(quality, 0, 4)));
        controls.quality->setEnabled(qualityOn);
    };
    const SaveOptimizedSettings &s = m_settings;
    show(m_color, s.colorResample.value(), s.colorToDPI.value(), s.colorAboveDPI.value());
    showFormat(m_color, s.colorFormat.value(), s.colorQuality.value(), s.colorEnableQualityControls());
    show(m_gray, s.grayResample.value(), s.grayToDPI.value(), s.grayAboveDPI.value());
    showFormat(m_gray, s.grayFormat.value(), s.grayQuality.value(), s.grayEnableQualityControls());
    show(m_monochrome, s.monochromeResample.value(), s.monochromeToDPI.value(), s.monochromeAboveDPI.value());
    for (auto [box, on] : {std::pair{m_removeMetadata, s.removeMetadata.value()},
                           std::pair{m_optimizeIfSaving, s.optimizeIfSaving.value()}}) {
        // Keeps setChecked from storing the value just read.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}
