#include "objects/StorelessReferences.h"

namespace qbpdf {

namespace {
thread_local int t_scopes = 0;
}

StorelessReferences::StorelessReferences()
{
    ++t_scopes;
}

StorelessReferences::~StorelessReferences()
{
    --t_scopes;
}

bool StorelessReferences::active()
{
    return t_scopes > 0;
}

}
