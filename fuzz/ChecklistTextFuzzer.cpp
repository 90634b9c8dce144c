// Reads arbitrary text as a stored checklist, writes its items back and reads
// them again: the items must come back as they were read, and writing what
// was read back must give the same text. Item texts holding a line break of
// their own (other than the line feed that splits items) are the one thing
// the format cannot hold; those are written as one line, after which the
// round trip must hold too.
#include "service/KTChecklistStrings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Item = KTChecklistStrings::ChecklistItem;

std::vector<Item> read(const QString& text)
{
    std::vector<Item> items;
    for (const QString& line : text.split(u'\n')) {
        items.push_back(KTChecklistStrings::checklistItemFromLine(line));
    }
    return items;
}

QString write(const std::vector<Item>& items)
{
    QString text;
    for (std::size_t index = 0; index < items.size(); ++index) {
        text += KTChecklistStrings::stringWithChecklistFormatting(items[index].text, false, items[index].isChecked,
                                                                  index + 1 < items.size());
    }
    return text;
}

bool same(const std::vector<Item>& a, const std::vector<Item>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (a[index].isChecked != b[index].isChecked || a[index].text != b[index].text) {
            return false;
        }
    }
    return true;
}

bool holdsLineBreak(const std::vector<Item>& items)
{
    for (const Item& item : items) {
        for (const QChar character : item.text) {
            const char16_t code = character.unicode();
            if ((code >= u'\n' && code <= u'\r') || code == u'\x85' || code == u'\u2028' || code == u'\u2029') {
                return true;
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<Item> items = read(stored);
    const QString written = write(items);
    const std::vector<Item> again = read(written);
    if (!holdsLineBreak(items) && !same(again, items)) {
        std::abort();
    }
    // Once written, every text reads back exactly, and writes the same text again.
    if (!same(read(write(again)), again) || write(again) != written) {
        std::abort();
    }
    // Pasted text turned into a checklist is a checklist already.
    const QString pasted = KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(stored, false);
    if (KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(pasted, false) != pasted) {
        std::abort();
    }
    return 0;
}
