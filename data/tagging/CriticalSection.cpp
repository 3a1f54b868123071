/*
 * Creates and drops the mutex behind the lock; while there is none, Wait and Release do nothing
 * and return.
 */
#include "data/tagging/CriticalSection.h"

namespace ST {

void CriticalSection::Construct()
{
    if (!SYNC)
        SYNC = std::make_unique<std::recursive_mutex>();
}

void CriticalSection::Destruct()
{
    SYNC.reset();
}

void CriticalSection::Wait()
{
    if (SYNC)
        SYNC->lock();
}

void CriticalSection::Release()
{
    if (SYNC)
        SYNC->unlock();
}

} // namespace ST
