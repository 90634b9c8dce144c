#pragma once

class KTChecklistTextView;

// What a KTChecklistTextView asks its owner. The method is optional.
class KTChecklistTextViewDelegate {
public:
    virtual ~KTChecklistTextViewDelegate() = default;

    // Return was pressed without Shift: true lets it insert its line break,
    // false swallows it (the owner acts on the key instead).
    virtual bool checklistCommandShouldContinueOnPressReturn(KTChecklistTextView& checklist);
};
