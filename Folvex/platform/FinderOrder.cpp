/*
 * Orders two names by walking their normalised forms side by side. Each name is first cut,
 * normalised and case-folded; then runs of digits are compared as numbers and other characters one
 * unit at a time. The first difference decides, and otherwise the name with text left over comes
 * last.
 */
#include "platform/FinderOrder.h"

#include <algorithm>

namespace {

constexpr qsizetype kComparedUnits = 1024;

// The cut comes before the normalisation, so a very long name costs no more than a short one.
QString comparable(const QString &name)
{
    return name.left(kComparedUnits).normalized(QString::NormalizationForm_KC).toCaseFolded();
}

qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && text.at(from).isDigit())
        ++from;
    return from;
}

} // namespace

int compareLikeTheFinder(const QString &first, const QString &second)
{
    const QString a = comparable(first);
    const QString b = comparable(second);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            // Leading zeros do not count: the longer run of significant digits is the larger.
            QStringView runA = QStringView(a).sliced(i, endA - i);
            QStringView runB = QStringView(b).sliced(j, endB - j);
            while (runA.size() > 1 && runA.front().digitValue() == 0)
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front().digitValue() == 0)
                runB = runB.sliced(1);
            // For "page 2" and "page 10" the runs are "2" and "10": one digit against two, so
            // "page 2" comes first without any conversion that could overflow.
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            for (qsizetype k = 0; k < runA.size(); ++k) {
                if (runA.at(k).digitValue() != runB.at(k).digitValue())
                    return runA.at(k).digitValue() < runB.at(k).digitValue() ? -1 : 1;
            }
            // Equal values skip both whole runs, zeros included, so "007" and "7" count as the
            // same.
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    return int(a.size() - i > 0) - int(b.size() - j > 0);
}
