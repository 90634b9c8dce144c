#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The tour's last card: the offer to sync through iCloud, declined with its
// own dismiss title. Its texts and picture are the application's own
// resources; the tour changes its subtitle, action title and dismiss button
// at run time through the card's setters. Made with make<T>().
class KTiCloudTourView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTiCloudTourView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessTitle() const override;
    QString accessLabel() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
    QString accessDismissButtonTitle() const override;
};
