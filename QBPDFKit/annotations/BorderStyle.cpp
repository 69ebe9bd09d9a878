/*
 * Derives a border's style name from its dash and makes dashes from plain numbers.
 */
#include <QBPDFKit/annotations/BorderStyle.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

QString BorderStyle::styleForDash(const QList<double> &dash)
{
    return dash.isEmpty() ? u"S"_s : u"D"_s;
}

QList<double> BorderStyle::dashFromNumbers(const QList<double> &numbers, qsizetype limit)
{
    const qsizetype count = limit < 0 ? numbers.size() : std::min(limit, numbers.size());
    QList<double> dash;
    dash.reserve(count);
    // Each number is rounded to float precision, so 0.1 becomes about 0.1000000015. A negative
    // limit keeps them all.
    for (qsizetype i = 0; i < count; ++i)
        dash.append(double(float(numbers[i])));
    return dash;
}

}
