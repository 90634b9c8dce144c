/*
 * Checks which picture a reminder card shows: first a topic found from keywords or emoji in the
 * title, otherwise a default chosen by date and identifier. Tables of titles and identifiers are
 * run through the view, and the result is compared both as a topic number and pixel by pixel with
 * the named picture. The fixture sets up the application bundle the pictures are loaded from and a
 * view of fixed size. The last test also renders the pictures to a contact sheet saved beside the
 * test program.
 */
#include "toolkit/KTCardImageView.h"

#include "model/KTReminderObject.h"
#include "platform/ui/image/Image.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPainter>

#include <optional>

namespace {

using platform::ui::Image;

constexpr double kSide = 48;
// What matters here is that a reminder has a start at all, which makes it dated.
constexpr KTDate kStart{1'700'000'000'000};
// Side of one square on the contact sheet; the picture inside is 12 smaller, leaving a margin of 6
// all round.
constexpr double kSheetCell = 120;

// The 23 topic pictures followed by the four defaults, 27 in all. A new topic picture has to be
// added here to be covered by the bundle test.
const char* const kEveryPictureName[] = {
    "mailImage.jpg",      "trashImage.jpg",    "dinnerImage.jpg", "cleaningImage.jpg", "coffeeImage.jpg",
    "happyHourImage.jpg", "haircutImage.jpg",  "partyImage.jpg",  "meetingImage.jpg",  "groceryImage.jpg",
    "shoppingImage.jpg",  "laundryImage.jpg",  "gymImage.jpg",    "callImage.jpg",     "textImage.jpg",
    "medicalImage.jpg",   "readingImage.jpg",  "petsImage.jpg",   "recipeImage.jpg",   "outdoors.jpg",
    "travelImage.jpg",    "fixImage.jpg",      "mediaImage.jpg",  "defaultImage1.jpg", "defaultImage2.jpg",
    "defaultImage3.jpg",  "defaultImage4.jpg",
};

class KTCardImageViewTest : public ::testing::Test {
protected:
    // The frame is set before any reminder, because the image is drawn at the width the view has
    // when it is chosen.
    KTCardImageViewTest() { view.setFrame(QRectF(0, 0, kSide, kSide)); }

    // The view shows the named picture when its image is that picture drawn at the view's side.
    static bool shows(const KTCardImageView& shown, const QString& name, double side)
    {
        const QImage expected = Image::named(name).scaledToSize(QSizeF(side, side)).rendered(QSizeF(side, side));
        // The null check matters: if the named picture could not be loaded and the view had no
        // image either, two null images would compare equal and the test would pass.
        return !expected.isNull() && shown.image().rendered(QSizeF(side, side)) == expected;
    }

    // Declared before the view, so the bundle is in place before the view is made and until after
    // it is destroyed.
    tests::ApplicationBundleScope bundle;
    KTCardImageView view;
};

// A topic of 0 means that no keyword matched and the picture is a default.
struct TitleCase {
    const char* title;
    std::uint64_t topic;
    const char* picture;
};

// An undated reminder whose identifier does not qualify, so a title without a topic shows the first default.
const TitleCase kTitleCases[] = {
    {"Post the letters", 1, "mailImage.jpg"},
    {"Take out the TRASH", 2, "trashImage.jpg"},
    {"Book a table for dinner", 3, "dinnerImage.jpg"},
    {"Vacuum the stairs", 4, "cleaningImage.jpg"},
    {"Espresso with Ana", 5, "coffeeImage.jpg"},
    {"Happy hour at the pub", 6, "happyHourImage.jpg"},
    {"Barber", 7, "haircutImage.jpg"},
    {"Birthday party", 8, "partyImage.jpg"},
    {"Job interview", 9, "meetingImage.jpg"},
    {"Milk, bread and eggs", 10, "groceryImage.jpg"},
    {"Go to the mall", 11, "shoppingImage.jpg"},
    {"Do the laundry", 12, "laundryImage.jpg"},
    {"Yoga class", 13, "gymImage.jpg"},
    {"Call Mum", 14, "callImage.jpg"},
    {"Reply to Sam's message", 15, "textImage.jpg"},
    {"Dentist", 16, "medicalImage.jpg"},
    {"Finish the novel", 17, "readingImage.jpg"},
    {"Walk the dog", 18, "petsImage.jpg"},
    {"Bake a cake", 19, "recipeImage.jpg"},
    {"Mow the lawn", 20, "outdoors.jpg"},
    {"Renew passport", 21, "travelImage.jpg"},
    {"Fix the tap", 22, "fixImage.jpg"},
    {"Watch a movie", 23, "mediaImage.jpg"},
    // Emoji go first: the coffee cup beats two mail words.
    {"\u2615 then email the letters", 5, "coffeeImage.jpg"},
    // The first emoji list that matches wins, wherever its emoji stands in the title.
    {"\U0001F5D1 then \U0001F4E7", 1, "mailImage.jpg"},
    {"\U0001F389 \U0001F382", 8, "partyImage.jpg"},
    // One match each: the earlier topic.
    {"Email about the bins", 1, "mailImage.jpg"},
    // Two matches beat an earlier topic's one.
    {"Mail about the bins and the recycling", 2, "trashImage.jpg"},
    {"CALL THE DENTIST AND THE PHARMACY", 16, "medicalImage.jpg"},
    // A word matches only whole.
    {"Check the mailbox", 0, "defaultImage1.jpg"},
    {"Catalogue", 0, "defaultImage1.jpg"},
    {"Nothing in particular", 0, "defaultImage1.jpg"},
    {"", 0, "defaultImage1.jpg"},
    // Regular-expression syntax in a title is plain text to search.
    {"(.*) [mail", 1, "mailImage.jpg"},
    {".*|", 0, "defaultImage1.jpg"},
};

TEST_F(KTCardImageViewTest, TitlesChooseTheirTopicPicture)
{
    // One view serves all the rows, so each title must also replace the topic and picture left by
    // the row before.
    for (const TitleCase& entry : kTitleCases) {
        SCOPED_TRACE(entry.title);
        view.onSetReminder(tests::ReminderBuilder().titled(QString::fromUtf8(entry.title)).withID("B1").build());
        EXPECT_EQ(view.topic(), entry.topic);
        EXPECT_TRUE(shows(view, QString::fromLatin1(entry.picture), kSide));
    }
}

// Calls the static matcher directly, with no view, bundle or pictures.
TEST(KTCardImageViewKeywordTest, ListEntriesMatchLiterallyAndEmptyOnesMatchNothing)
{
    // Entries are separated by a bar and counted separately, ignoring case: "mail|letter" in "Mail
    // the letter" gives 2. Read as a pattern, "pills?" would match "pill"; as literal text it
    // needs the question mark, so the count is 0. The "\E" row guards the escaping, since that
    // sequence ends a quoted stretch in regular expressions and would let the ".*" after it act as
    // a pattern.
    const struct {
        const char* list;
        const char* title;
        bool wholeWords;
        int count;
    } cases[] = {
        {"mail|letter", "Mail the letter", true, 2},
        {"mail", "Voicemails", true, 0},
        {"mail", "Voicemails", false, 1},
        // Pattern syntax in a list is text to find.
        {"c.t", "cat", false, 0},
        {"(.*)", "buy (.*) now", false, 1},
        {"pills?", "pill", true, 0},
        {"a\\E.*", "a\\E.* b", false, 1},
        // An empty or blank entry would otherwise match every title.
        {"", "anything", false, 0},
        {"tea||", "anything", false, 0},
        {" |tea", "tea time", true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KTCardImageView::keywordMatchCount(QString::fromUtf8(c.list), QString::fromUtf8(c.title), c.wholeWords),
                  c.count)
            << c.list << " in " << c.title;
    }
}

// A missing identifier is a separate case from any string, hence the optional.
struct DefaultCase {
    bool dated;
    std::optional<QString> identifier;
    const char* picture;
};

TEST_F(KTCardImageViewTest, TitlesWithoutTopicShowADefaultByDateAndIdentifier)
{
    // The date picks the pair, pictures 1 and 2 when undated and 3 and 4 when dated; the
    // identifier then picks within the pair. Without an identifier the first of the pair is shown.
    const DefaultCase cases[] = {
        {false, QStringLiteral("B3C1"), "defaultImage1.jpg"},
        {false, QStringLiteral("7F00"), "defaultImage2.jpg"},
        {true, QStringLiteral("5A00"), "defaultImage3.jpg"},
        {true, QStringLiteral("8000"), "defaultImage4.jpg"},
        {true, QStringLiteral("05AB"), "defaultImage3.jpg"},
        {true, QStringLiteral("12AB"), "defaultImage4.jpg"},
        {false, QStringLiteral("A9"), "defaultImage1.jpg"},
        {false, QStringLiteral("9"), "defaultImage1.jpg"},
        {false, QStringLiteral("6+"), "defaultImage2.jpg"},
        {false, std::nullopt, "defaultImage1.jpg"},
        {true, std::nullopt, "defaultImage3.jpg"},
    };
    for (const DefaultCase& entry : cases) {
        SCOPED_TRACE(entry.identifier.value_or(QStringLiteral("no identifier")).toStdString() +
                     (entry.dated ? " dated" : " undated"));
        tests::ReminderBuilder builder;
        builder.titled(QStringLiteral("Nothing in particular"));
        // withID is skipped for the rows without an identifier, so that the reminder is built with
        // none given.
        if (entry.identifier) {
            builder.withID(*entry.identifier);
        }
        if (entry.dated) {
            builder.startingAt(kStart);
        }
        view.onSetReminder(builder.build());
        EXPECT_EQ(view.topic(), 0u);
        EXPECT_TRUE(shows(view, QString::fromLatin1(entry.picture), kSide));
    }
}

TEST_F(KTCardImageViewTest, AReminderWithoutTitleShowsADefault)
{
    // No titled() call: the choice must fall through to the defaults, here the second of the dated
    // pair.
    view.onSetReminder(tests::ReminderBuilder().withID("9A").startingAt(kStart).build());
    EXPECT_EQ(view.topic(), 0u);
    EXPECT_TRUE(shows(view, QStringLiteral("defaultImage4.jpg"), kSide));

    view.setImageForTitle(QStringLiteral("Call Mum"));
    EXPECT_EQ(view.topic(), 14u);
    // Clearing the title has to reset the topic; the 14 from the previous call must not linger.
    view.setImageForTitle(std::nullopt);
    EXPECT_EQ(view.topic(), 0u);
}

TEST_F(KTCardImageViewTest, EveryCallChoosesAfresh)
{
    const auto reminder = tests::ReminderBuilder().titled("Call Mum").withID("B1").build();
    view.onSetReminder(reminder);
    EXPECT_EQ(view.topic(), 14u);

    // Changes the reminder the view was given. The topic stays at 14 until onSetReminder is called
    // again, and that call must choose anew even though the object is the same one, so skipping an
    // unchanged reminder would break this.
    reminder->setTitle(QStringLiteral("Walk the dog"));
    EXPECT_EQ(view.topic(), 14u) << "the view does not observe its reminder";
    view.onSetReminder(reminder);
    EXPECT_EQ(view.topic(), 18u);
    EXPECT_TRUE(shows(view, QStringLiteral("petsImage.jpg"), kSide));
}

TEST_F(KTCardImageViewTest, WithAChineseOrJapaneseFirstLanguageWordsMatchInsideText)
{
    // A default-constructed QLocale copies the current default, which is process-wide and has to
    // be restored below for later tests.
    const QLocale previous;
    for (const QLocale::Language language : {QLocale::Japanese, QLocale::Chinese}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        // These languages are written without spaces between words, so whole-word matching is
        // dropped and "mail" is found inside "mailbox", giving topic 1. The locale is read on each
        // call, as the same view answers differently after the change.
        view.setImageForTitle(QStringLiteral("Check the mailbox"));
        EXPECT_EQ(view.topic(), 1u);
    }
    QLocale::setDefault(previous);
    view.setImageForTitle(QStringLiteral("Check the mailbox"));
    // With the earlier locale back, "mail" must stand as a word of its own again, so the title has
    // no topic.
    EXPECT_EQ(view.topic(), 0u);
}

TEST_F(KTCardImageViewTest, ThePictureIsDrawnAtTheViewsWidthOr540WithoutOne)
{
    // Never given a frame, so it has no width to draw at and falls back to 540.
    KTCardImageView unsized;
    unsized.onSetReminder(tests::ReminderBuilder().titled("Call Mum").build());
    EXPECT_EQ(unsized.image().size(), QSizeF(540, 540));

    view.onSetReminder(tests::ReminderBuilder().titled("Call Mum").build());
    EXPECT_EQ(view.image().size(), QSizeF(kSide, kSide));
}

TEST_F(KTCardImageViewTest, IsHiddenFromAccessibility)
{
    EXPECT_FALSE(view.isAccessibilityEnabled());
    EXPECT_TRUE(view.isAccessibilityHidden());
    // The fixture has set a frame but no reminder, so not even a default picture may appear yet.
    EXPECT_TRUE(view.image().isNull()) << "nothing is shown before a reminder";
}

TEST_F(KTCardImageViewTest, TheBuiltBundleHoldsEveryPictureTheViewShows)
{
    constexpr int kColumns = 9;
    // Rounds up so that a part-filled row still gets space: (27 + 8) / 9 is 3 rows, making a sheet
    // of 1080 x 360.
    const int rows = (static_cast<int>(std::size(kEveryPictureName)) + kColumns - 1) / kColumns;
    QImage sheet(static_cast<int>(kSheetCell) * kColumns, static_cast<int>(kSheetCell) * rows, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int index = 0;
    for (const char* name : kEveryPictureName) {
        SCOPED_TRACE(name);
        const Image image = Image::named(QString::fromLatin1(name));
        // Stops at the first picture the bundle lacks, since the pixel checks below need an image;
        // the trace gives its name.
        ASSERT_FALSE(image.isNull());
        // Converted to a format with an alpha channel so that the count below reads true
        // transparency. One pixel short of full opacity, such as a rounded corner or a gap at an
        // edge, makes the count fall short of width times height.
        const QImage drawn = image.rendered(QSizeF(kSide, kSide)).convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                opaque += qAlpha(drawn.pixel(x, y)) == 255 ? 1 : 0;
            }
        }
        EXPECT_EQ(opaque, drawn.width() * drawn.height()) << "a picture fills its square";

        // Drawn through the view, as a list row shows it.
        KTCardImageView shown;
        shown.setFrame(QRectF(0, 0, kSheetCell - 12, kSheetCell - 12));
        shown.setCornerRadius(5);
        shown.setImage(image.scaledToSize(QSizeF(kSheetCell - 12, kSheetCell - 12)));
        const QImage grabbed = shown.grab().toImage();
        // Fills the sheet row by row with integer division: index 10 is column 1, row 1, so its
        // picture starts at (126, 126).
        painter.drawImage(QPointF((index % kColumns) * kSheetCell + 6, (index / kColumns) * kSheetCell + 6), grabbed);
        ++index;
    }
    // Painting must be finished before the sheet is saved.
    painter.end();
    sheet.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("topic-pictures.png")));
}

} // namespace
