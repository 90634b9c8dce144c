#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The tour's third card: snoozing.
// Its texts and picture are the application's own resources. Made with make<T>().
class KTTackleStressView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTTackleStressView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessTitle() const override;
    QString accessLabel() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
};
