// Whether a reminder's text counts as complex, in English and with Chinese
// as the first preferred language.
#include "service/KTComplexityAnalyzer.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct Case {
    const char* what;
    // Without a value the reminder has no such text at all, which is a different input from an
    // empty string.
    std::optional<QString> title;
    std::optional<QString> notes;
    bool complex;
};

void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        EXPECT_EQ(KTComplexityAnalyzer::checkReminderComplexityWithTitle(c.title, c.notes), c.complex) << c.what;
    }
}

class KTComplexityAnalyzerTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so it is put back even when a test fails;
    // later tests would otherwise count by the wrong rule.
    void TearDown() override { QLocale::setDefault(_savedLocale); }

private:
    // A default-constructed QLocale copies the default in force, here when the fixture is built
    // and before the test changes it.
    const QLocale _savedLocale;
};

TEST_F(KTComplexityAnalyzerTest, CountsWordsOutsideChinese)
{
    // The check takes no locale as an argument; the process default is what the tests vary.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Complex starts at eight title pieces, seventeen pieces of notes or five lines of notes. Each
    // whitespace character splits, so "a  b" gives a, an empty piece and b, and that title reaches
    // eight. Eight spaces alone make nine empty pieces, while 200 letters in a row are one.
    expectCases({
        {"a short reminder", QStringLiteral("Buy milk"), QStringLiteral("At the corner shop"), false},
        {"seven words", QStringLiteral("one two three four five six seven"), std::nullopt, false},
        {"eight words", QStringLiteral("one two three four five six seven eight"), std::nullopt, true},
        {"every whitespace character splits, also doubled", QStringLiteral("a  b\tc\nd e f g"), std::nullopt, true},
        {"sixteen pieces of notes", QStringLiteral("Call"), QStringLiteral("a b c d e f g h i j k l m n o p"), false},
        {"seventeen pieces of notes", QStringLiteral("Call"), QStringLiteral("a b c d e f g h i j k l m n o p q"),
         true},
        {"four lines of notes", QStringLiteral("Call"), QStringLiteral("a\nb\nc\nd"), false},
        {"five lines of notes", QStringLiteral("Call"), QStringLiteral("a\nb\nc\nd\ne"), true},
        {"long words do not count", QString(200, u'x'), QString(200, u'y'), false},
        {"empty pieces count", QString(8, u' '), std::nullopt, true},
        {"nothing", std::nullopt, std::nullopt, false},
    });
}

TEST_F(KTComplexityAnalyzerTest, CountsCharactersInChinese)
{
    for (const char* locale : {"zh_CN", "zh_TW"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // Here length decides: more than 12 characters in the title or 22 in the notes. Eight
        // spaces would be nine pieces in English, but are only eight characters here. The limit on
        // lines still holds, as the nine characters of the last case show.
        expectCases({
            {"twelve characters", QString(12, u'\u4E70'), std::nullopt, false},
            {"thirteen characters", QString(13, u'\u4E70'), std::nullopt, true},
            {"notes of 22 characters", QStringLiteral("x"), QString(22, u'\u725B'), false},
            {"notes of 23 characters", QStringLiteral("x"), QString(23, u'\u725B'), true},
            {"pieces do not count", QString(8, u' '), QString(20, u' '), false},
            {"five lines of notes", QStringLiteral("x"), QStringLiteral("a\nb\nc\nd\ne"), true},
        });
    }
}

} // namespace
