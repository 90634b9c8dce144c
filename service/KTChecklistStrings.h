#pragma once

#include <QString>

// The checklist text format and the operations that normalise and write it.
// A checklist is one string, one item a line, lines joined by a single line
// feed with none after the last; each item is a mark, "[x]" (ticked) or
// "[ ]" (open), followed directly by its text. A mark counts only at the
// start of a line: "[x]" or "[ ]" further on is part of the item's text.
// Every operation is a pure function and may run on any thread.
class KTChecklistStrings {
public:
    // One line of a checklist as a reader sees it.
    struct ChecklistItem {
        bool isChecked = false;
        QString text;
    };

    // The string without newline characters (line feed to carriage return,
    // next line, line and paragraph separators) at both ends.
    static QString stringByTrimmingNewlines(const QString& string);

    // The string trimmed of whitespace and newlines at both ends, with every
    // run of line feeds collapsed into one. Whitespace inside lines stays.
    static QString removeExraneousNewLinesAndWhiteSpace(const QString& string);

    // Turns arbitrary (pasted) text into checklist text: normalised as above,
    // markdown marks ("- [ ] ", "- [x] ") at line starts turned into plain
    // marks; then with strip, the text without the marks at line starts;
    // without strip, every non-empty line read as an item and written again,
    // so a line keeps the mark it starts with and is open otherwise. An empty
    // result comes back empty.
    static QString sanitizeStringForChecklistAndStripSyntax(const QString& string, bool strip);

    // The string as the text of one checklist item: line breaks trimmed at
    // both ends and turned into spaces inside, after the mark of isChecked
    // ("[x]" or "[ ]", with markdown "- [x] " or "- [ ] "), whatever marks
    // the text itself holds; a line feed appended when asked.
    static QString stringWithChecklistFormatting(const QString& string, bool markdown, bool isChecked,
                                                 bool shouldAppendLineBreak);

    // Reads one stored line: a line starting with a mark is ticked when the
    // mark is "[x]" and has the rest as its text; any other line, also one
    // shorter than a mark, is an open item holding the whole line.
    static ChecklistItem checklistItemFromLine(const QString& line);
};
