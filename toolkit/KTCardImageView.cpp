#include "toolkit/KTCardImageView.h"

#include "model/KTReminderObject.h"
#include "platform/calendar/IcuConversions.h"
#include "platform/strings/Localized.h"

#include <unicode/regex.h>

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <memory>

namespace {

struct Topic {
    const char* emojiKey;
    const char* wordKey;
    const char* imageName;
};

// In matching order: a topic's number is its position here, counted from 1.
constexpr std::array<Topic, 23> kTopics = {{
    {"Mail_Emojis", "Mail_Strings", "mailImage.jpg"},
    {"Trash_Emojis", "Trash_Strings", "trashImage.jpg"},
    {"LunchAndDinner_Emojis", "LunchAndDinner_Strings", "dinnerImage.jpg"},
    {"Cleaning_Emojis", "Cleaning_Strings", "cleaningImage.jpg"},
    {"Coffee_Emojis", "Coffee_Strings", "coffeeImage.jpg"},
    {"HappyHour_Emojis", "HappyHour_Strings", "happyHourImage.jpg"},
    {"Haircut_Emojis", "Haircut_Strings", "haircutImage.jpg"},
    {"Party_Emojis", "Party_Strings", "partyImage.jpg"},
    {"Meeting_Emojis", "Meeting_Strings", "meetingImage.jpg"},
    {"Errand_Emojis", "Errand_Strings", "groceryImage.jpg"},
    {"Shopping_Emojis", "Shopping_Strings", "shoppingImage.jpg"},
    {"Laundry_Emojis", "Laundry_Strings", "laundryImage.jpg"},
    {"Gym_Emojis", "Gym_Strings", "gymImage.jpg"},
    {"Call_Emojis", "Call_Strings", "callImage.jpg"},
    {"Texting_Emojis", "Texting_Strings", "textImage.jpg"},
    {"Medical_Emojis", "Medical_Strings", "medicalImage.jpg"},
    {"Leisure_Emojis", "Leisure_Strings", "readingImage.jpg"},
    {"Pet_Emojis", "Pet_Strings", "petsImage.jpg"},
    {"Recipe_Emojis", "Recipe_Strings", "recipeImage.jpg"},
    {"Outdoor_Emojis", "Outdoor_Strings", "outdoors.jpg"},
    {"Travel_Emojis", "Travel_Strings", "travelImage.jpg"},
    {"Maintenance_Emojis", "Maintenance_Strings", "fixImage.jpg"},
    {"Media_Emojis", "Media_Strings", "mediaImage.jpg"},
}};

constexpr std::uint64_t kNoTopic = 0;
constexpr const char* kUndatedImageName = "defaultImage1.jpg";
constexpr const char* kUndatedQualifiedImageName = "defaultImage2.jpg";
constexpr const char* kDatedImageName = "defaultImage3.jpg";
constexpr const char* kDatedQualifiedImageName = "defaultImage4.jpg";
// An identifier qualifies when the number its first two characters begin with exceeds this.
constexpr int kIdentifierThreshold = 5;
constexpr qsizetype kIdentifierPrefixLength = 2;
constexpr double kSideWithoutWidth = 540;

const QString kEmojiPattern = QStringLiteral("(%1)");
const QString kWordPattern = QStringLiteral("\\b(%1)\\b");
// Languages written without spaces between words, where a word matches inside longer text.
const QStringList kUnspacedLanguages = {QStringLiteral("zh"), QStringLiteral("ja")};

// The list's entries as one alternation, each matched literally: the lists
// come from the string tables, whose text must not act as pattern syntax,
// and an empty entry (which would match every title) is left out. Nothing
// when no entry is left.
std::optional<QString> alternation(const QString& list)
{
    static const QString kQuoteEnd = QStringLiteral("\\E");
    QStringList entries;
    for (const QString& entry : list.split(u'|')) {
        if (!entry.trimmed().isEmpty()) {
            // Within \Q...\E only "\E" itself needs breaking up.
            entries << QStringLiteral("\\Q%1\\E").arg(QString(entry).replace(kQuoteEnd, QStringLiteral("\\E\\\\E\\Q")));
        }
    }
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    return entries.join(u'|');
}

// The list's entries in the frame, compiled once per frame and list; null
// when no entry is left. Main thread only, like the views.
const icu::RegexPattern* compiledPattern(const QString& frame, const QString& list)
{
    static std::map<std::pair<QString, QString>, std::unique_ptr<icu::RegexPattern>> patterns;
    const auto key = std::make_pair(frame, list);
    const auto found = patterns.find(key);
    if (found != patterns.end()) {
        return found->second.get();
    }
    std::unique_ptr<icu::RegexPattern> expression;
    if (const std::optional<QString> entries = alternation(list)) {
        UErrorCode status = U_ZERO_ERROR;
        expression.reset(icu::RegexPattern::compile(platform::icu_conversions::toUnicodeString(frame.arg(*entries)),
                                                    UREGEX_CASE_INSENSITIVE, status));
        if (U_FAILURE(status)) {
            expression.reset();
        }
    }
    return patterns.emplace(key, std::move(expression)).first->second.get();
}

// The number of matches of the list's entries in the text, in the frame of
// the pattern (whole words or anywhere).
int countMatches(const QString& frame, const QString& list, const QString& text)
{
    const icu::RegexPattern* expression = compiledPattern(frame, list);
    if (!expression) {
        return 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = platform::icu_conversions::toUnicodeString(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(expression->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) {
        return 0;
    }
    int count = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        ++count;
    }
    return U_SUCCESS(status) ? count : 0;
}

// The localized list of the key, or none when the string tables lack it
// (they then answer with the key itself, which is not a list).
std::optional<QString> localizedList(const char* key)
{
    const QString name = QString::fromLatin1(key);
    const QString list = platform::Localized(name);
    if (list == name) {
        return std::nullopt;
    }
    return list;
}

bool prefersUnspacedLanguage()
{
    const QString language = QLocale().uiLanguages().value(0);
    return std::any_of(kUnspacedLanguages.begin(), kUnspacedLanguages.end(),
                       [&](const QString& code) { return language.contains(code); });
}

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

bool identifierQualifies(const std::optional<QString>& identifier)
{
    if (!identifier || identifier->size() < kIdentifierPrefixLength || !isAsciiDigit(identifier->at(0))) {
        return false;
    }
    int number = identifier->at(0).digitValue();
    if (isAsciiDigit(identifier->at(1))) {
        number = number * 10 + identifier->at(1).digitValue();
    }
    return number > kIdentifierThreshold;
}

} // namespace

KTCardImageView::KTCardImageView(QWidget* parent)
    : KTImageView(parent)
{
    // Without a frame of its own a widget has the toolkit's default size, which
    // would pass for a width; the view starts empty until it is laid out.
    setFrame(QRectF());
    setAccessibilityEnabled(false);
    setAccessibilityHidden(true);
}

void KTCardImageView::onSetReminder(std::shared_ptr<KTReminderObject> reminder)
{
    _reminder = std::move(reminder);
    setImageForTitle(_reminder ? _reminder->title() : std::nullopt);
}

int KTCardImageView::keywordMatchCount(const QString& list, const QString& title, bool wholeWords)
{
    return countMatches(wholeWords ? kWordPattern : kEmojiPattern, list, title);
}

void KTCardImageView::setImageForTitle(const std::optional<QString>& title)
{
    _topic = kNoTopic;
    if (title) {
        _topic = _findMatchingEmojiForTitle(*title);
        if (_topic == kNoTopic) {
            _topic = _findMatchingWordsForTitle(*title);
        }
    }
    _setImageForTopic(_topic);
}

std::uint64_t KTCardImageView::_findMatchingEmojiForTitle(const QString& title) const
{
    for (std::size_t index = 0; index < kTopics.size(); ++index) {
        const std::optional<QString> list = localizedList(kTopics[index].emojiKey);
        if (list && countMatches(kEmojiPattern, *list, title) > 0) {
            return index + 1;
        }
    }
    return kNoTopic;
}

std::uint64_t KTCardImageView::_findMatchingWordsForTitle(const QString& title) const
{
    const QString& pattern = prefersUnspacedLanguage() ? kEmojiPattern : kWordPattern;
    std::uint64_t best = kNoTopic;
    int bestCount = 0;
    for (std::size_t index = 0; index < kTopics.size(); ++index) {
        const std::optional<QString> list = localizedList(kTopics[index].wordKey);
        if (!list) {
            continue;
        }
        const int count = countMatches(pattern, *list, title);
        if (count > bestCount) {
            best = index + 1;
            bestCount = count;
        }
    }
    return best;
}

void KTCardImageView::_setImageForTopic(std::uint64_t topic)
{
    const QString name =
        topic >= 1 && topic <= kTopics.size() ? QString::fromLatin1(kTopics[topic - 1].imageName) : _defaultImageName();
    setImage(_scaledImageWithName(name));
}

QString KTCardImageView::_defaultImageName() const
{
    const bool dated = _reminder && _reminder->start_date().has_value();
    const bool qualifies = _reminder && identifierQualifies(_reminder->reminderID());
    if (dated) {
        return QString::fromLatin1(qualifies ? kDatedQualifiedImageName : kDatedImageName);
    }
    return QString::fromLatin1(qualifies ? kUndatedQualifiedImageName : kUndatedImageName);
}

platform::ui::Image KTCardImageView::_scaledImageWithName(const QString& name) const
{
    const double side = bounds().width() > 0 ? bounds().width() : kSideWithoutWidth;
    return platform::ui::Image::named(name).scaledToSize(QSizeF(side, side));
}

void KTCardImageView::paintEvent(QPaintEvent*)
{
    if (image().isNull() || bounds().isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius() > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds(), cornerRadius(), cornerRadius());
        painter.setClipPath(clip);
    }
    image().draw(painter, bounds());
}
