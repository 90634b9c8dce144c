#pragma once

#include "toolkit/KTBasePermissionsView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The permission card of the location picker: the texts and icon asking
// for location access. Made with KTBasePermissionsView::make<>(); shows
// the action button and no dismiss button at first.
class KTLocationAccessRequestView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTLocationAccessRequestView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessLabel() const override;
    QString accessTitle() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
    QString accessDismissButtonTitle() const override;
};
