/*
 * Counts run nesting per thread; an end without a begin leaves the depth at zero.
 */
#include "transport/SendRun.h"

namespace transport {

namespace {

thread_local int t_runDepth = 0;

} // namespace

void beginSendRun()
{
    ++t_runDepth;
}

void endSendRun()
{
    if (t_runDepth > 0)
        --t_runDepth;
}

bool inSendRun()
{
    return t_runDepth > 0;
}

} // namespace transport
