#pragma once

#include "toolkit/KTView.h"

class KTRoundedCornerView;

// The white body every card stands on. Whatever a screen adds to the card
// lands in `additionCard`, a white rounded panel over the whole card but its
// bottom point, so that the body's edge, corners and shake stay the same on
// every screen. The creator sizes and places the card.
class KTCardView : public KTView {
    Q_OBJECT

public:
    explicit KTCardView(QWidget* parent = nullptr);
    ~KTCardView() override;

    // The inner panel holding every subview added to the card; owned by the card.
    KTRoundedCornerView* additionCard() const { return _additionCard; }

    // Adds the view to `additionCard`; only `additionCard` itself becomes a
    // direct subview of the card. Calls made through a plain View reference
    // to the card are not routed.
    void addSubview(platform::ui::View& view);
    void addSubview(platform::ui::View& view, platform::ui::SubviewPosition position, platform::ui::View* relativeTo);

    // The refusal shake: the card jumps 8 points left, swings to 8 points
    // right and back, twice in 0.28 s, then stands in its place again. Only
    // its translation moves; its frame and constraints stay as they are.
    void shakeCard();

private:
    void addViews();
    void setConstraints();

    KTRoundedCornerView* _additionCard = nullptr;
};
