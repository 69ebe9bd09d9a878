#pragma once

#include <QList>
#include <QString>

// A sequence of user commands as a short script, one step a line: the command's name and its
// numbers ("delete-page 3", "undo"). A number picks among what the document holds when the step
// runs (page 3 of a two-page document is its second), so that any part of a script still runs.
struct SequenceStep
{
    QString command;
    QList<int> numbers;

    QString text() const;
    bool operator==(const SequenceStep &) const = default;
};

using SequenceScript = QList<SequenceStep>;

namespace SequenceScripts {
// Steps separated by new lines or ";".
SequenceScript parse(const QString &text);
// "; "-separated, as a regression table keeps it.
QString text(const SequenceScript &script);
}
