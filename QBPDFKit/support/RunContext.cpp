#include "support/RunContext.h"

namespace qbpdf {

namespace {
// Plain pointers and a count: read without an initialisation check on each access.
thread_local constinit RunContext t_context;
}

RunContext &RunContext::current()
{
    return t_context;
}

RunContext::Installed::Installed(const RunContext &caller) : m_saved(t_context)
{
    // Opened before anything changes, so that a failure leaves the thread as it was; it makes
    // itself the current batch.
    m_batch = caller.batch ? caller.batch->openAlike() : nullptr;
    t_context.logScope = caller.logScope;
    t_context.storelessScopes = caller.storelessScopes;
}

RunContext::Installed::~Installed()
{
    // Handed in while the caller's log scope is still in force here.
    m_batch.reset();
    t_context = m_saved;
}

}
