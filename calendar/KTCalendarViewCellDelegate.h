#pragma once

#include "model/KTDate.h"

// What a day cell asks of its grid.
class KTCalendarViewCellDelegate {
public:
    virtual ~KTCalendarViewCellDelegate() = default;

    // Whether the day lies in the month the grid shows.
    virtual bool isRepresentedDateCurrentMonth(KTDate date) = 0;
};
