#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The sharing screen's notice that talking to iCloud failed; its button starts over.
// Made with make<T>().
class KTiCloudErrorRestartRequestView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTiCloudErrorRestartRequestView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessTitle() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
};
