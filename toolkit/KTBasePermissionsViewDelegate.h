#pragma once

class KTBasePermissionsView;

// What a permission card tells its owner about its buttons.
class KTBasePermissionsViewDelegate {
public:
    virtual ~KTBasePermissionsViewDelegate() = default;

    // The action button was pressed.
    virtual void requestAccessWithView(KTBasePermissionsView& view) = 0;
    // The dismiss button was pressed. Optional: does nothing unless overridden.
    virtual void requestAccessDismissedWithView(KTBasePermissionsView& view);
};
