// Feeds arbitrary text to the "tarn:" URL import. Whatever comes in, the
// import answers exactly once, with either a reminder or an error; a
// reminder's title and its one-line texts are never empty, never longer
// than their caps and free of controls and direction formatting.
#include "service/KTReminderHelper.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kLongestTitle = 1024;

bool isInvisibleFormatting(char16_t code)
{
    return code == u'\u200E' || code == u'\u200F' || code == u'\u061C' || (code >= u'\u202A' && code <= u'\u202E') ||
           (code >= u'\u2066' && code <= u'\u2069');
}

void requireOneLineText(const std::optional<QString>& text)
{
    if (!text) {
        return;
    }
    if (text->isEmpty() || text->size() > kLongestTitle || text->trimmed() != *text) {
        std::abort();
    }
    for (const QChar character : *text) {
        if (character.category() == QChar::Other_Control || isInvisibleFormatting(character.unicode())) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int answers = 0;
    KTReminderHelper::reminderFromURL(
        url, [&](bool, const std::shared_ptr<KTReminderObject>& reminder, const std::optional<KTError>& error) {
            ++answers;
            if (bool(reminder) == error.has_value()) {
                std::abort();
            }
            if (reminder) {
                if (!reminder->title()) {
                    std::abort();
                }
                requireOneLineText(reminder->title());
                requireOneLineText(reminder->locationName());
            }
        });
    if (answers != 1) {
        std::abort();
    }
    return 0;
}
