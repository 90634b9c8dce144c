#pragma once

#include "cards/KTStackViewCard.h"
#include "platform/core/CallbackList.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTView.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class KTButton;
class KTCardButtonFooter;
class KTCardImageView;
class KTCardView;
class KTImageView;
class KTReminderObject;
class KTSettingsObject;
class KTStackViewItemDelegate;
class KTTextField;
class QTextBrowser;
class QTextEdit;

// Posted by a card's checklist button; object: the card's std::shared_ptr<KTReminderObject>.
inline const QString KTChecklistRequestedNotification = QStringLiteral("com.velmora.KTChecklistRequestedNotification");

// One card of the card stack: a reminder's date line, title, notes and topic
// picture on a white card body, round checklist and share buttons in the top
// corner and a footer with the complete, snooze and skip buttons. The card
// never changes its reminder: its buttons call the delegate, or post
// "com.velmora.KTChecklistRequestedNotification" / "com.velmora.KTShareControllerRequested"
// with the reminder as object. Title and notes are read-only views of the
// reminder, on the top card too; the notes' links stay clickable there.
//
// The stack view enables only its top card (QWidget::setEnabled) after
// setting the card node's accessibility flags; whenever the card's enabled
// state changes it hands those flags on to its buttons and texts. A card is
// made disabled and inaccessible, as a card out of the stack's front is.
//
// Sizes follow the settings' window layout mode and fonts the window's
// width; both are re-applied when the card's size changes and when the
// layout mode changes, never while painting. Main thread only; the reminder
// and the layout mode may change on any thread, the card then updates on the
// main thread.
class KTStackViewItem : public KTView, public KTStackViewCard, public KTButtonDelegate {
    Q_OBJECT

public:
    explicit KTStackViewItem(QWidget* parent = nullptr);
    ~KTStackViewItem() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTStackViewItemDelegate* delegate() const;
    void setDelegate(KTStackViewItemDelegate* delegate);

    std::shared_ptr<KTReminderObject> reminder() const { return _reminder; }
    // Stops observing the previous reminder and shows and observes the new
    // one; every observed change of it updates the card. Null only stops the
    // observing: the card keeps its last content.
    void onSetReminder(const std::shared_ptr<KTReminderObject>& reminder) override;
    KTSettingsObject& userSettings() const { return *_userSettings; }

    platform::ui::View& stackNode() override { return *this; }
    // Each shows its glow under its footer button at that alpha; exactly 0 hides it.
    void setCompleteStatusWithPercentage(double percentage) override;
    void setSnoozeStatusWithPercentage(double percentage) override;
    void setSkipStatusWithPercentage(double percentage) override;
    // shouldCompleteTopCard, shouldSnoozeTopCard, shouldSkipTopCard to the delegate.
    void sendCompleteToDelegate() override;
    void sendSnoozeToDelegate() override;
    void sendSkipToDelegate() override;

    // "<title>, <date>, <notes>", the date naming the alert time ("Reminder_Due_Format")
    // of a dated reminder, the creation date ("Reminder_Open_Ended") of an undated one.
    // Also the card's accessible name.
    QString accessibilityLabel() const;

    // A right click on the snooze button asks the delegate for the snooze menu;
    // right clicks on other buttons get the button's own handling.
    void didRightClick(KTButton& button, QMouseEvent& event) override;

    // The parts, owned by the card.
    KTCardView* cardView() const { return _cardView; }
    KTView* contentView() const { return _contentView; }
    KTCardButtonFooter* buttonFooter() const { return _buttonFooter; }
    KTTextField* dateLabel() const { return _dateLabel; }
    // Shows the title, cut at the line limit with an ellipsis.
    QTextEdit* reminderTitle() const { return _reminderTitle; }
    // The invisible button over the title: shouldEditTopCard.
    KTButton* editButton() const { return _editButton; }
    KTView* notesContainer() const { return _notesContainer; }
    QTextBrowser* reminderNotes() const { return _reminderNotes; }
    KTCardImageView* banner() const { return _banner; }
    KTButton* checklistButton() const { return _checklistButton; }
    KTButton* sharingButton() const { return _sharingButton; }
    KTButton* completeButton() const { return _completeButton; }
    KTButton* snoozeButton() const { return _snoozeButton; }
    KTButton* skipButton() const { return _skipButton; }
    KTImageView* completeGlow() const { return _completeGlow; }
    KTImageView* snoozeGlow() const { return _snoozeGlow; }
    KTImageView* skipGlow() const { return _skipGlow; }
    // The white fade over the bottom of notes that run past the room they have.
    KTImageView* gradientView() const { return _gradientView; }

protected:
    // A new size re-applies the sizes and fonts, the title's height and the fade.
    void layoutSubviews() override;
    void changeEvent(QEvent* event) override;

private:
    void _addViews();
    void applyConstraints();
    void configureAccessibilityLabels();
    void addObservers();
    void removeObservers();
    void _updateFields();
    void _resetNotes(const QString& notes);
    void _updateTitleHeight();
    void _updateGradientView();
    void _updateFontsAndSizingForNewWindowSize();
    void _updateFontsSizes();
    void _applyAccessibilityFlags();
    void _setGlow(KTImageView& glow, double percentage);
    void _postWithReminder(const QString& name) const;

    bool _showsCornerButtons() const;
    int _titleLineLimit() const;
    double _titleHeight() const;
    double _textWidth() const;
    QString _dateText() const;

    std::shared_ptr<KTReminderObject> _reminder;
    KTSettingsObject* _userSettings;
    KTStackViewItemDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;

    KTCardView* _cardView = nullptr;
    KTView* _contentView = nullptr;
    KTCardButtonFooter* _buttonFooter = nullptr;
    KTView* _buttonDivider1 = nullptr;
    KTView* _buttonDivider2 = nullptr;
    KTTextField* _dateLabel = nullptr;
    QTextEdit* _reminderTitle = nullptr;
    KTButton* _editButton = nullptr;
    KTCardImageView* _banner = nullptr;
    KTView* _notesContainer = nullptr;
    QTextBrowser* _reminderNotes = nullptr;
    KTButton* _checklistButton = nullptr;
    KTButton* _sharingButton = nullptr;
    KTButton* _completeButton = nullptr;
    KTButton* _snoozeButton = nullptr;
    KTButton* _skipButton = nullptr;
    KTImageView* _completeGlow = nullptr;
    KTImageView* _snoozeGlow = nullptr;
    KTImageView* _skipGlow = nullptr;
    KTImageView* _gradientView = nullptr;
    KTView* _footerDropShadow = nullptr;

    // The title's whole text; the view shows it cut at the line limit.
    QString _titleText;

    platform::Registration _layoutModeObservation;
    std::vector<platform::Registration> _reminderObservations;
    // A field update is queued for the observed changes; main thread only.
    bool _fieldsUpdatePending = false;
};
