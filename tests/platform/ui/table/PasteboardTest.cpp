/*
 * Checks that a pasteboard keeps values by type until types are declared anew, and that the
 * general pasteboard and the system clipboard show the same text.
 */
#include "platform/ui/pasteboard/Pasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

using platform::ui::Pasteboard;

TEST(PasteboardTest, HoldsValuesByTypeUntilTheNextDeclaration)
{
    Pasteboard pasteboard;
    // Only its address matters here, as something to compare the owner with.
    int owner = 0;
    const int declared = pasteboard.declareTypes({QStringLiteral("MOVED_ROWS_TYPE")}, &owner);
    EXPECT_TRUE(pasteboard.setPropertyList(QVariantList{4}, QStringLiteral("MOVED_ROWS_TYPE")));
    EXPECT_EQ(pasteboard.propertyListForType(QStringLiteral("MOVED_ROWS_TYPE")), QVariant(QVariantList{4}));
    EXPECT_EQ(pasteboard.owner(), &owner);
    EXPECT_FALSE(pasteboard.propertyListForType(QStringLiteral("other")).isValid());
    EXPECT_TRUE(pasteboard.stringForType(QStringLiteral("other")).isNull());

    // The new declaration returns a higher number and drops the old type together with its value.
    EXPECT_GT(pasteboard.declareTypes({QStringLiteral("other")}, nullptr), declared);
    EXPECT_FALSE(pasteboard.propertyListForType(QStringLiteral("MOVED_ROWS_TYPE")).isValid());
    EXPECT_EQ(pasteboard.types(), QStringList{QStringLiteral("other")});
}

TEST(PasteboardTest, TheGeneralPasteboardCopiesTextToTheClipboard)
{
    // Shared by the whole process and tied to the clipboard, so the test clears it first and
    // leaves it empty; text the clipboard held before is lost.
    Pasteboard& general = Pasteboard::generalPasteboard();
    general.clearContents();
    EXPECT_TRUE(general.setString(QStringLiteral("Buy milk"), Pasteboard::stringType));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Buy milk"));
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_EQ(general.stringForType(Pasteboard::stringType), QStringLiteral("from elsewhere"));
    general.clearContents();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

} // namespace
