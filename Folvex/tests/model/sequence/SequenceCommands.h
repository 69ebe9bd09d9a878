#pragma once

#include "SequenceScript.h"

#include <QList>
#include <functional>
#include <vector>

class SequenceSession;

// One command of the tester: a user command of the window (through the same model code), or
// a save, undo, redo, revert or reopen.
struct SequenceCommand
{
    const char *name;
    // How many numbers the step takes; each picks among what the document holds then.
    int numbers;
    // How often a random script takes it, relative to the others.
    int weight;
    // False when the command reads or writes the file rather than editing the model.
    bool edits;
    // False when the document refused the step (it must then be as it was).
    std::function<bool(SequenceSession &session, const QList<int> &numbers)> run;
};

namespace SequenceCommands {
const std::vector<SequenceCommand> &all();
// None for an unknown name.
const SequenceCommand *find(const QString &name);
SequenceScript randomScript(quint32 seed, int length);
}
