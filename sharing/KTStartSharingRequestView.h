#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The sharing screen's card before a reminder is shared; the screen sets
// the reminder's title as its title and shows its own Start button below it.
// Made with make<T>().
class KTStartSharingRequestView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTStartSharingRequestView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessLabel() const override;
    QString accessSubtitle() const override;
};
