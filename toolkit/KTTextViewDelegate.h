#pragma once

class KTTextView;

namespace platform {
class Notification;
}

// What a KTTextView asks and tells its delegate. Every method is optional.
class KTTextViewDelegate {
public:
    virtual ~KTTextViewDelegate() = default;

    // After every change of the selection by the user (typing, pasting and
    // moving the caret all change it); not when the text is set in code.
    // The notification's object is the text view (KTTextView*).
    virtual void controlTextDidChange(KTTextView& textView, const platform::Notification& notification);
    // Tab was pressed; the delegate moves the focus. No tab is inserted.
    virtual void shouldSelectNextKeyView();
    // Return was pressed without Shift: true lets the view insert its line
    // break (when it allows returns), false means the delegate handled the key.
    virtual bool shouldContinueOnPressReturn(KTTextView& textView);
};
