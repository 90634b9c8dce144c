#pragma once

class KTSegmentControl;

// What a KTSegmentControl tells its delegate.
class KTSegmentControlDelegate {
public:
    virtual ~KTSegmentControlDelegate() = default;

    // After a press on either segment has set the selection, also when that
    // segment was already selected.
    virtual void didChangeSegment(KTSegmentControl& control) = 0;
};
