#pragma once

#include "model/KTDate.h"
#include "toolkit/KTButton.h"

#include <optional>

class KTCalendarViewCellDelegate;

// One day of the month grid: a borderless button titled with the day of the
// month. Today is a white disc with purple digits, the selected day a dark
// disc, and a day with reminders carries a white ring. A cell without a day
// draws nothing and takes no clicks. Main thread only.
class KTCalendarViewCell : public KTButton {
public:
    explicit KTCalendarViewCell(QWidget* parent = nullptr);

    // Not owned.
    KTCalendarViewCellDelegate* delegate() const { return _delegate; }
    void setDelegate(KTCalendarViewCellDelegate* delegate) { _delegate = delegate; }

    const std::optional<KTDate>& representedDate() const { return _representedDate; }
    // Stores the day; the title becomes its day-of-month number, or "" without
    // one. The cell is enabled and an accessibility element exactly when it has a day.
    void setRepresentedDate(const std::optional<KTDate>& date);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool hasEvents() const { return _hasEvents; }
    void setHasEvents(bool hasEvents);

    // The day as month and day, for assistive technology.
    QString accessibilityLabel() const;

    // The disc within the bounds: inset by 5 points (8 in the extra-large
    // layout mode), moved down by 1.
    static QRectF discRect(const QRectF& bounds, std::uint64_t windowLayoutMode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KTCalendarViewCellDelegate* _delegate = nullptr;
    std::optional<KTDate> _representedDate;
    bool _selected = false;
    bool _hasEvents = false;
};
