#pragma once

// What the date settings popover tells the editor. Every method is optional.
class KTDatePopoverViewControllerDelegate {
public:
    virtual ~KTDatePopoverViewControllerDelegate() = default;

    // The notifications check box was clicked; on is its new state.
    virtual void didChangeNotificationSetting(bool on);
    // The nagging check box was clicked, or turned off with the notifications.
    virtual void didChangeNagSetting(bool on);
    // A new early alert was just written into the reminder.
    virtual void didChangeDateSettings();
};
