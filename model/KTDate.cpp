/*
 * Turns the process clock's current reading into a KTDate.
 */
#include "model/KTDate.h"

#include "platform/core/Clock.h"

KTDate KTDate::now()
{
    return KTDate(platform::Clock::now());
}
