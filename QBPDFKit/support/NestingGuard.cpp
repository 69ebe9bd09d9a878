/*
 * Counts nested reads per thread and throws past the limit.
 */
#include "support/NestingGuard.h"

#include <QBPDFKit/support/QBPDFException.h>

namespace qbpdf::detail {

namespace {
thread_local int readerDepth = 0;
}

void checkNestingDepth(int depth)
{
    if (depth > kMaxNestingDepth)
        throw qbpdf::FolvexParseFailure(QStringLiteral("Objects nested more than %1 levels deep").arg(kMaxNestingDepth));
}

NestingGuard::NestingGuard()
{
    // Checked before counting: a throwing constructor runs no destructor, so an earlier increment
    // would never be undone.
    checkNestingDepth(readerDepth + 1);
    ++readerDepth;
}

int NestingGuard::depth()
{
    return readerDepth;
}

NestingGuard::~NestingGuard()
{
    --readerDepth;
}

}
