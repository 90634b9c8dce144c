#pragma once

#include "toolkit/KTBasePermissionsView.h"
// The card's inline accessors need its parts' complete types.
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

// The tour's second card: how the card stack works.
// Its texts and picture are the application's own resources. Made with make<T>().
class KTGTDView : public KTBasePermissionsView {
    Q_OBJECT

public:
    KTGTDView() = default;

protected:
    platform::ui::Image accessIcon() const override;
    QString accessTitle() const override;
    QString accessLabel() const override;
    QString accessSubtitle() const override;
    QString accessButtonTitle() const override;
};
