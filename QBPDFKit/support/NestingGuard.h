#pragma once

namespace qbpdf::detail {

// Readers that recurse (the object reader, walks over object graphs and the page tree) stop at
// this depth and treat deeper input as damage: real files nest a handful of levels, and 256
// levels stay far from the end of a thread's stack, in sanitizer builds too.
inline constexpr int kMaxNestingDepth = 256;

// Throws FolvexParseFailure when `depth` is past kMaxNestingDepth.
void checkNestingDepth(int depth);

// One level of the object reader's nesting on this thread, for the time of a container read.
// It counts every way into the reader (elements, lazily parsed containers, indirect lengths),
// since all of them stack up on the thread's one stack. Throws FolvexParseFailure instead of
// entering a level past kMaxNestingDepth. Any thread.
class NestingGuard
{
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    // Levels entered on this thread.
    static int depth();
};

}
