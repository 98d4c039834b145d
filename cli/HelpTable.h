// The lines of --help: each table of options, commands and verbs is printed so, and
// every help text of the command line is made from such a table.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>

// One line of --help: a name, what follows it, and what it does.
struct HelpEntry {
  const char* name;
  const char* arguments;  // "" for none
  const char* meaning;
};

// The entries as an aligned table, indented by two, the meanings wrapped so that no
// line passes MaxHelpColumns.
inline constexpr size_t MaxHelpColumns = 80;
void PrintHelpTable(std::ostream& out, std::span<const HelpEntry> entries);
