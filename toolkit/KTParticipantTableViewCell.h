#pragma once

#include "toolkit/KTBaseThumbnailTableViewCell.h"

// The row of a shared reminder's participant: with a subtitle the title
// rises so that both sit about the row's middle; without one it is level
// with the picture, 2 points above the middle. Made with make<T>().
class KTParticipantTableViewCell : public KTBaseThumbnailTableViewCell {
    Q_OBJECT

public:
    KTParticipantTableViewCell() = default;

protected:
    void layoutSubviews() override;
};
