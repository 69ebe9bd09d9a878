/*
 * Counts the live scopes in the current RunContext, so they can nest: active() stays true until
 * the last ends.
 */
#include "objects/StorelessReferences.h"

#include "support/RunContext.h"

namespace qbpdf {

StorelessReferences::StorelessReferences()
{
    ++RunContext::current().storelessScopes;
}

StorelessReferences::~StorelessReferences()
{
    --RunContext::current().storelessScopes;
}

bool StorelessReferences::active()
{
    return RunContext::current().storelessScopes > 0;
}

}
