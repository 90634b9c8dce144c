#pragma once

#include "toolkit/KTSegmentControl.h"

// The editor's Notes / Checklist switch: left-aligned, letter-spaced
// capitals, grey while off and purple while on, over a 1-point purple bar
// that jumps without animation.
class KTEditSegmentControl : public KTSegmentControl {
    Q_OBJECT

public:
    explicit KTEditSegmentControl(QWidget* parent = nullptr);

private:
    void _customize();
};
