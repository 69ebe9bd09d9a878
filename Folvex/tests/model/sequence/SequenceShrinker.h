#pragma once

#include "SequenceScript.h"

#include <functional>

// Shrinks a failing script to fewer steps that still fail the same way: chunks of steps are
// left out, halves first, then ever smaller ones down to single steps, while the script fails.
// `fails` runs a candidate.
SequenceScript shrinkSequence(SequenceScript script, const std::function<bool(const SequenceScript &)> &fails);
