/*
 * Lays out help entries in two passes: the first finds the column where the meanings start, the
 * second wraps each meaning word by word from there.
 */
#include "cli/HelpTable.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter takes
// one column.
size_t Columns(std::string_view text) {
  return size_t(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

void PrintHelpTable(std::ostream& out, std::span<const HelpEntry> entries) {
  constexpr size_t Indent = 2, Gap = 2, MaxLabelColumns = 24;
  auto label = [](const HelpEntry& e) {
    return std::string(Indent, ' ') + e.name + (*e.arguments ? " " : "") + e.arguments;
  };
  // Labels up to 26 columns wide, indent included, set the column: a widest one of 20 puts the
  // meanings at 22.
  size_t column = 0;
  for (const HelpEntry& e : entries)
    if (size_t width = Columns(label(e)); width <= Indent + MaxLabelColumns)
      column = std::max(column, width + Gap);
  for (const HelpEntry& e : entries) {
    std::string line = label(e);
    size_t used = Columns(line);
    if (used + Gap > column) {  // a long label has its meaning on the lines below
      out << line << '\n';
      line.clear();
      used = 0;
    }
    bool lineHasWords = false;
    std::string_view rest = e.meaning;
    while (!rest.empty()) {
      size_t space = rest.find(' ');
      std::string_view word = rest.substr(0, space);
      rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
      if (lineHasWords && used + 1 + Columns(word) > MaxHelpColumns) {
        out << line << '\n';
        line.clear();
        used = 0;
        lineHasWords = false;
      }
      if (!lineHasWords) {
        // Cannot go below zero: used is either 0 or at least Gap less than column.
        line.append(column - used, ' ');
        used = column;
      } else {
        line += ' ';
        ++used;
      }
      line += word;
      used += Columns(word);
      lineHasWords = true;
    }
    out << line << '\n';
  }
}
