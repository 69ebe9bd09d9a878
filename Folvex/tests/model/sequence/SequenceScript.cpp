/*
 * Turns scripts into text and back, so that the script printed with a failure can be parsed and
 * run again.
 */
#include "SequenceScript.h"

#include <QRegularExpression>
#include <QStringList>

QString SequenceStep::text() const
{
    QStringList words{command};
    for (const int number : numbers)
        words.append(QString::number(number));
    return words.join(u' ');
}

SequenceScript SequenceScripts::parse(const QString &text)
{
    SequenceScript script;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[;\n]")), Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // The first word is taken as the command unchecked; the rest become numbers, and a word
        // that is no number counts as 0, so "delete-page x" gives {0}.
        SequenceStep step{words.first(), {}};
        for (const QString &word : words.mid(1))
            step.numbers.append(word.toInt());
        script.append(step);
    }
    return script;
}

QString SequenceScripts::text(const SequenceScript &script)
{
    QStringList steps;
    for (const SequenceStep &step : script)
        steps.append(step.text());
    return steps.join(QStringLiteral("; "));
}
