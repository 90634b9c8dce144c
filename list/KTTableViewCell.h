#pragma once

#include "model/KTReminderObject.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/table/TableCellView.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTCardImageView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QFont>
#include <QPointer>

#include <memory>

class KTTableViewCellDelegate;

// The row of one reminder in the list: its title over its date or place
// line, a snoozed label above them for a snoozed, open reminder, a shared
// mark in the accent well, the topic picture at the trailing bottom corner
// of an open reminder, and, while the pointer is over the row, an
// options button and (when the list lets the row be dragged) a drag handle
// in place of the shared mark. The row shapes itself to the list's content
// width and follows the window's font size and the system's locale. Rows
// are reused under kIdentifier. Main thread only.
class KTTableViewCell : public platform::ui::TableCellView, public KTButtonDelegate {
public:
    static const QString kIdentifier;

    explicit KTTableViewCell(QWidget* parent = nullptr);
    ~KTTableViewCell() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTTableViewCellDelegate* delegate() const;
    void setDelegate(KTTableViewCellDelegate* delegate);

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    // Stores the reminder and fills the row.
    void onSetReminder(const std::shared_ptr<KTReminderObject>& reminder);

    bool canDrag() const { return _canDrag; }
    void setCanDrag(bool canDrag) { _canDrag = canDrag; }

    KTTextView* cellTitle() const { return _cellTitle; }
    KTTextView* cellSubtitle() const { return _cellSubtitle; }
    KTTextField* snoozeLabel() const { return _snoozeLabel; }
    KTView* accentWell() const { return _accentWell; }
    KTImageView* sharedIndicator() const { return _sharedIndicator; }
    KTImageView* dragButton() const { return _dragButton; }
    KTCardImageView* cardImageView() const { return _cardImageView; }
    KTButton* optionButton() const { return _optionButton; }

    // The row's height for the reminder at the current window size: the
    // texts measured at the row's text width, 22 points above (or the
    // snoozed label's height plus 22), 3 between, 22 below and 12 between rows.
    static double sizeWithModel(const std::shared_ptr<KTReminderObject>& reminder);
    // The same for texts already at hand: the title, the date or place line
    // and whether the snoozed label shows.
    static double sizeWithTexts(const QString& title, const QString& subtitle, bool showsSnoozeLabel);
    // The three fonts of the current window size.
    static QFont titleFont();
    static QFont subtitleFont();
    static QFont snoozeLabelFont();

    // Takes the row's own frame in the table row: centred in the content
    // width, 4 below the row's top, its height less 12. Left as it was
    // while the list has no width.
    void setProposedFrame(const QRectF& frame) override;

    // The options button: tells the delegate.
    void didMouseClick(KTButton& button, QMouseEvent& event) override;

    // The date line again, for the current locale.
    void localeDidChange();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _buildViews();
    void _setReminderFields();
    void _updateFontsAndSizingForNewWindowSize();
    void _setHoverItemsShown(bool shown);

    KTTableViewCellDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::shared_ptr<KTReminderObject> _reminder;
    bool _canDrag = false;
    QPointer<KTView> _accentWell;
    QPointer<KTImageView> _sharedIndicator;
    QPointer<KTTextField> _snoozeLabel;
    QPointer<KTTextView> _cellTitle;
    QPointer<KTTextView> _cellSubtitle;
    QPointer<KTButton> _optionButton;
    QPointer<KTImageView> _dragButton;
    QPointer<KTCardImageView> _cardImageView;
    platform::Registration _localeObservation;
};
