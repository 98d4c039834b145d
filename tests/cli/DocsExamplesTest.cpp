// Every example of the README, the documents in docs/ and the man page, run as a
// reader would run it. An example is a transcript: a line "$ command" (continued by
// lines starting "> "), then the lines it prints. A block that is only script
// commands is run as a script. Each document runs in a home of its own, its
// commands in order, so a `settings set` is seen by the `settings get` after it;
// the home has the default folders (~/.config, ~/.local/share) and English.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ScriptRunner.h"
#include "cli/SettingsCommand.h"
#include "cli/SkinCommand.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Example {
  int line = 0;         // where it starts in the document
  std::string command;  // for sh
  std::vector<std::string> output;
};

struct Block {
  int line = 0;
  std::vector<std::string> lines;
};

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Indented (after a blank line) and fenced code blocks of a Markdown text.
std::vector<Block> MarkdownBlocks(const std::vector<std::string>& lines) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) == 0) {
      Block block{int(i + 2), {}};
      for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i)
        block.lines.push_back(lines[i]);
      blocks.push_back(block);
      continue;
    }
    bool startsBlock = lines[i].rfind("    ", 0) == 0 && (i == 0 || lines[i - 1].empty());
    if (!startsBlock) continue;
    Block block{int(i + 1), {}};
    for (; i < lines.size() && (lines[i].rfind("    ", 0) == 0 || lines[i].empty()); ++i)
      block.lines.push_back(lines[i].empty() ? "" : lines[i].substr(4));
    while (!block.lines.empty() && block.lines.back().empty()) block.lines.pop_back();
    blocks.push_back(block);
  }
  return blocks;
}

// The no-fill blocks of the man page's EXAMPLES section, with roff's escapes read.
std::vector<Block> ManPageBlocks(const std::vector<std::string>& lines) {
  std::vector<Block> blocks;
  bool inExamples = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(".SH", 0) == 0) inExamples = lines[i] == ".SH EXAMPLES";
    if (!inExamples || lines[i] != ".nf") continue;
    Block block{int(i + 2), {}};
    for (++i; i < lines.size() && lines[i] != ".fi"; ++i) {
      std::string text;
      for (size_t k = 0; k < lines[i].size(); ++k) {
        if (lines[i][k] != '\\' || k + 1 == lines[i].size()) {
          text += lines[i][k];
          continue;
        }
        char next = lines[i][++k];
        if (next == '-' || next == '\\' || next == 'e') text += next == '-' ? '-' : '\\';
        // \& is nothing; any other escape is not for an example.
        else if (next != '&')
          text += std::string("\\") + next;
      }
      block.lines.push_back(text);
    }
    blocks.push_back(block);
  }
  return blocks;
}

std::vector<Example> Transcript(const Block& block) {
  std::vector<Example> examples;
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const std::string& line = block.lines[i];
    if (line.rfind("$ ", 0) == 0) {
      examples.push_back({block.line + int(i), line.substr(2), {}});
    } else if (line.rfind("> ", 0) == 0 && !examples.empty() && examples.back().output.empty()) {
      examples.back().command += "\n" + line.substr(2);
    } else if (!examples.empty()) {
      examples.back().output.push_back(line);
    }
  }
  return examples;
}

bool IsScript(const Block& block) {
  static const std::vector<HelpEntry> commands = ScriptCommandHelp();
  bool any = false;
  for (const std::string& line : block.lines) {
    if (line.empty() || line[0] == '#') continue;
    std::string word = line.substr(0, line.find(' '));
    bool known = std::any_of(commands.begin(), commands.end(),
                             [&](const HelpEntry& e) { return word == e.name; });
    if (!known) return false;
    any = true;
  }
  return any;
}

// Runs of blanks count as one, as columns line up differently in a document.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class DocsExamplesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { fs::create_directories(home_.Path() / "work"); }

  // The command's standard output and error, as a terminal would show them.
  std::string Run(const std::string& command, int* status) {
    std::ofstream(home_.Path() / "example.sh") << command << '\n';
    std::string h = home_.Path().string();
    std::string shell = "cd '" + h +
                        "/work' && env -i PATH='" VEXOCALC_BINARY_DIR
                        "/bin:/usr/bin:/bin' LANG=C.UTF-8 HOME='" +
                        h + "' XDG_RUNTIME_DIR='" + h + "' sh ../example.sh >../output 2>&1";
    int raw = std::system(shell.c_str());
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(home_.Path() / "output");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolder home_{"vexocalc-docs"};
};

TEST_P(DocsExamplesTest, EveryExampleRunsAndPrintsWhatItShows) {
  const fs::path document = fs::path(VEXOCALC_SOURCE_DIR) / GetParam();
  std::vector<std::string> lines = ReadLines(document);
  ASSERT_FALSE(lines.empty()) << document;
  bool manPage = document.extension() == ".in";
  std::vector<Block> blocks = manPage ? ManPageBlocks(lines) : MarkdownBlocks(lines);
  // A program line outside a transcript is only a synopsis when it has placeholders.
  const std::regex placeholder(R"(\b[A-Z]{2,}\b)");
  int ran = 0;
  for (const Block& block : blocks) {
    if (IsScript(block)) {
      std::string script;
      for (const std::string& line : block.lines) script += line + "\n";
      std::ofstream(home_.Path() / "work" / "example-script") << script;
      int status = -1;
      std::string output = Run("vexocalc --headless --script example-script", &status);
      EXPECT_EQ(status, 0) << GetParam() << ":" << block.line << ": the script\n" << output;
      ++ran;
      continue;
    }
    std::vector<Example> examples = Transcript(block);
    if (examples.empty()) {
      for (const std::string& line : block.lines) {
        if (line.rfind("vexocalc ", 0) == 0) {
          EXPECT_TRUE(std::regex_search(line, placeholder))
              << GetParam() << ":" << block.line << ": an example without \"$ \": " << line;
        }
      }
      continue;
    }
    for (const Example& example : examples) {
      SCOPED_TRACE(std::string(GetParam()) + ":" + std::to_string(example.line) + ": " +
                   example.command);
      int status = -1;
      std::string output = Run(example.command, &status);
      EXPECT_EQ(status, 0) << output;
      std::string shown;
      for (const std::string& line : example.output) shown += Squeezed(line) + "\n";
      std::string printed;
      std::istringstream printedLines(output);
      for (std::string line; std::getline(printedLines, line);) printed += Squeezed(line) + "\n";
      EXPECT_EQ(printed, shown);
      ++ran;
    }
  }
  if (manPage) {
    EXPECT_GT(ran, 0) << "the man page has no examples";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocsExamplesTest,
                         ::testing::Values("README.md", "docs/command-line.md", "docs/settings.md",
                                           "docs/dictionaries.md", "docs/skins.md",
                                           "docs/vexocalc.1.in"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The man page is written by hand; it documents what --help lists.
TEST(ManPageTest, NamesEveryOptionAndScriptCommandOfTheHelp) {
  std::ifstream in(fs::path(VEXOCALC_SOURCE_DIR) / "docs/vexocalc.1.in");
  std::stringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  auto roff = [](std::string_view text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  for (const HelpEntry& command : ScriptCommandHelp())
    EXPECT_NE(page.find(command.name), std::string::npos) << command.name;
  // Each verb heads an entry of the SETTINGS section.
  for (const HelpEntry& verb : SettingsCommandVerbs()) {
    bool found = false;
    for (const char* macro : {".B ", ".BI ", ".BR "})
      found = found || page.find(std::string("\n") + macro + roff(verb.name)) != std::string::npos;
    EXPECT_TRUE(found) << "settings " << verb.name;
  }
  for (const HelpEntry& verb : SkinCommandVerbs())
    EXPECT_NE(page.find(std::string("skin ") + verb.name), std::string::npos) << verb.name;
  std::string help;
  {
    std::ostringstream out;
    PrintUsage(out);
    help = out.str();
  }
  const std::regex option(R"(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    EXPECT_NE(page.find(roff(it->str())), std::string::npos) << it->str();
  }
  for (const char* section :
       {".SH SEE ALSO", ".SH AUTHORS", ".SH BUGS", ".SH FILES", ".SH SETTINGS", ".SH SKIN TOOLS",
        "MIT License", "@PROJECT_VERSION@", "@CMAKE_INSTALL_FULL_DATADIR@/vexocalc/dictionaries/"})
    EXPECT_NE(page.find(section), std::string::npos) << section;

  // The page the build made for installing names real paths and the version.
  std::ifstream made(VEXOCALC_BINARY_DIR "/vexocalc.1");
  std::stringstream madeText;
  madeText << made.rdbuf();
  EXPECT_EQ(madeText.str().find('@'), std::string::npos);
  EXPECT_NE(madeText.str().find("\"vexocalc 0.1.0\""), std::string::npos);
  EXPECT_NE(madeText.str().find("/share/vexocalc/dictionaries/"), std::string::npos);
}

}  // namespace
