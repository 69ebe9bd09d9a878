/*
 * Scales a byte count down by thousands, formats it in the user's locale and trims the decimals
 * that say nothing.
 */
#include "platform/ByteCountText.h"

#include <QLocale>

#include <array>

QString ByteCountText::humanReadableBase10(quint64 bytes)
{
    static constexpr std::array units{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes == 0)
        return tr("Zero") + u' ' + tr("KB");
    double value = double(bytes);
    std::size_t divisions = 0;
    // 1234567 is divided twice and reads 1.235 MB. The second condition keeps the index inside the
    // table, ending at EB.
    while (value >= 1000 && divisions + 1 < units.size()) {
        value /= 1000;
        ++divisions;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = locale.toString(value, 'f', 3);
    // Up to three decimals: the zeros at the end, and then a lone separator, go.
    const QString point = locale.decimalPoint();
    // 1500 goes from 1.500 to 1.5, and 999 from 999.000 to 999.
    if (number.contains(point)) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + u' ' + tr(units[divisions]);
}
