#pragma once

#include "model/KTReminderObject.h"
#include "platform/ui/table/TableCellView.h"

#include <QPointer>

#include <memory>

class KTTextField;

// One reminder of the calendar panel's day list: its title in white over its
// date line, both wrapping within the row's width. Rows are reused under
// kIdentifier. Main thread only.
class KTCalendarTableViewCell : public platform::ui::TableCellView {
public:
    static const QString kIdentifier;

    explicit KTCalendarTableViewCell(QWidget* parent = nullptr);

    KTTextField* cellTitle() const { return _cellTitle; }
    KTTextField* cellSubtitle() const { return _cellSubtitle; }
    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    // Stores the reminder and fills both texts.
    void onSetReminder(const std::shared_ptr<KTReminderObject>& reminder);

    // The row's height at the width: the title and the date line, each
    // measured in the row font, with 25 points between and around them.
    static double sizeWithModel(const std::shared_ptr<KTReminderObject>& reminder, double width);

    // Applies the fonts and the texts' heights for the new width, then the frame.
    void setProposedFrame(const QRectF& frame) override;

private:
    void _applyFontsAndHeights(double width);

    QPointer<KTTextField> _cellTitle;
    QPointer<KTTextField> _cellSubtitle;
    std::shared_ptr<KTReminderObject> _reminder;
};
