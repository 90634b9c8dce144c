#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The sharing screen's request for the contacts, whose pictures the
// participants list shows: Enable and No thanks.
// Made with make<T>().
class KTContactsPermissionView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTContactsPermissionView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessLabel() const override;
    QString accessTitle() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
    QString accessDismissButtonTitle() const override;
};
