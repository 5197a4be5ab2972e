/* The exported header as a C program sees it: it must compile as C, and its records keep their layout. */
#include "qn/Lqn.h"

#include <stddef.h>

_Static_assert(sizeof(LQNSCIREPLY) == 7 * sizeof(int32_t), "seven slots");
_Static_assert(offsetof(LQNHANDLE, Block) == 0, "the block comes first");

int32_t lqnHeaderCheckSignOn(LQNHANDLE* handle)
{
    return LQNCON(handle, 0, "OPER", "SECRET", "SIM");
}

size_t lqnHeaderCheckHandleSize(void)
{
    return sizeof(LQNHANDLE);
}
