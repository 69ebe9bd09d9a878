#pragma once

#include <memory>

namespace qbpdf {

class LogScope;

// What the reading paths keep per thread and what the helper threads of a run take over from
// the thread that starts it, so that work split across threads behaves as it does on the
// caller: the log scope in force (a helper's lines go to the calling document's diagnostics,
// with the caller's location), whether references are made without the store, and the batch
// the caller collects its registrations into (each helper collects into one of its own, which
// it hands in to the same place when it leaves the run).
//
// Not carried: a content parse's arena, whose allocations belong to the one thread that parses
// (helpers allocate from the heap); the reader's nesting depth, parse windows and the object
// locks held, which describe the thread's own stack.
//
// The owners of these states (LogScope, StorelessReferences, ObjectStore::RegistrationBatch)
// keep them here; HelperRun captures the caller's context when a run starts and installs it on
// each helper for as long as that helper works for the run.
struct RunContext
{
    // What a thread collects and hands in when the batch ends (a store's registrations).
    class Batch
    {
    public:
        explicit Batch(const void *target) : m_target(target) {}
        virtual ~Batch() = default;
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

        // The place it hands in to: a batch's owner recognises its own by it.
        const void *target() const { return m_target; }
        // A batch for the calling thread (a helper) into the same place, current while it lives.
        virtual std::unique_ptr<Batch> openAlike() const = 0;

    private:
        const void *const m_target;
    };

    class Installed;

    // The calling thread's context; its owners change it through scoped objects only.
    static RunContext &current();

    // The innermost log scope, none outside one.
    const LogScope *logScope = nullptr;
    // StorelessReferences in force.
    int storelessScopes = 0;
    // The innermost batch, none outside one.
    Batch *batch = nullptr;
};

// Makes a caller's context this thread's while it lives, with a batch of its own when the caller
// collects into one; the thread's own context is back afterwards. Throws only std::bad_alloc,
// before it changes anything.
class RunContext::Installed
{
public:
    explicit Installed(const RunContext &caller);
    ~Installed();
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;

private:
    const RunContext m_saved;
    std::unique_ptr<Batch> m_batch;
};

}
