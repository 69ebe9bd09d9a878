#include "SequenceShrinker.h"

SequenceScript shrinkSequence(SequenceScript script, const std::function<bool(const SequenceScript &)> &fails)
{
    for (qsizetype chunk = std::max<qsizetype>(script.size() / 2, 1); chunk >= 1; chunk /= 2) {
        // Leaving a chunk out may let a longer one go later: a size is tried until none goes.
        for (bool shrunk = true; shrunk;) {
            shrunk = false;
            for (qsizetype start = 0; start + chunk <= script.size();) {
                SequenceScript candidate = script;
                candidate.remove(start, chunk);
                if (fails(candidate)) {
                    script = candidate;
                    shrunk = true;
                } else {
                    start += chunk;
                }
            }
        }
    }
    return script;
}
