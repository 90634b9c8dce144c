#pragma once

#include "toolkit/KTImageView.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class KTReminderObject;

// The topic picture of a reminder. A title is matched against the emoji list
// of each of 23 topics in turn, the first list found wins; failing that,
// against each topic's word list, the list with the most matches wins (the
// earlier topic on a tie). A title without a topic gets one of four default
// pictures chosen from the reminder's identifier and whether it is dated.
// The lists are localized texts; the title is only ever the text searched.
// The picture is stretched over the bounds on both axes; the view is hidden
// from accessibility. Main thread only.
class KTCardImageView : public KTImageView {
    Q_OBJECT

public:
    // Shows nothing until it gets a reminder.
    explicit KTCardImageView(QWidget* parent = nullptr);

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    // Stores the reminder and shows the picture for its title, chosen afresh
    // on every call. The view does not observe the reminder.
    void onSetReminder(std::shared_ptr<KTReminderObject> reminder);

    // Chooses and shows the picture for the title, the stored reminder
    // supplying the identifier and date for a default picture. A missing
    // title matches no topic.
    void setImageForTitle(const std::optional<QString>& title);

    // The last choice: 1 (mail) to 23 (media) in matching order, 0 when no topic matched.
    std::uint64_t topic() const { return _topic; }

    // How a topic's keyword list ("a|b|c", from the string tables) is counted
    // in a title: each non-empty entry literally, ignoring case, as whole
    // words or anywhere in the title.
    static int keywordMatchCount(const QString& list, const QString& title, bool wholeWords);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint64_t _findMatchingEmojiForTitle(const QString& title) const;
    std::uint64_t _findMatchingWordsForTitle(const QString& title) const;
    void _setImageForTopic(std::uint64_t topic);
    QString _defaultImageName() const;
    platform::ui::Image _scaledImageWithName(const QString& name) const;

    std::shared_ptr<KTReminderObject> _reminder;
    std::uint64_t _topic = 0;
};
