/*
 * Copies the pattern in one pass from left to right, replacing placeholders as it meets them.
 * Inserted text is not scanned again, so an argument containing "%d" comes out unchanged.
 */
#include "platform/core/TextFormat.h"

namespace platform {

namespace {

constexpr const char* kPlaceholders[] = {"%@", "%ld", "%lu", "%d"};

} // namespace

QString fillPlaceholders(const QString& pattern, const QStringList& arguments)
{
    QString result;
    qsizetype next = 0;
    qsizetype position = 0;
    while (position < pattern.size()) {
        bool replaced = false;
        if (pattern[position] == u'%' && next < arguments.size()) {
            for (const char* placeholder : kPlaceholders) {
                const QLatin1StringView token(placeholder);
                if (QStringView(pattern).mid(position).startsWith(token)) {
                    result += arguments[next++];
                    position += token.size();
                    replaced = true;
                    break;
                }
            }
        }
        // Also taken for a placeholder once the arguments run out: "%d of %d" with only "3" gives
        // "3 of %d".
        if (!replaced) {
            result += pattern[position++];
        }
    }
    return result;
}

} // namespace platform
