// What is installed beside the program stays in step with it: the manual page documents every
// option of --help and no other, and the bash completion offers exactly those options, the values
// an option lists in --help, and folders where a path is asked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "posix_only.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::shell_word;
using vantor::testing::write_file;

using Words = std::set<std::string>;

std::string help_text() {
  ScratchDir dir;
  const auto help = run_vantor({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  return help.out;
}

// Every option named in `text`: "--long" words, and "-x" words when `short_too`.
Words options_in(const std::string& text, bool short_too) {
  static const std::regex long_option(R"((?:^|[^\w-])(--[a-z0-9][a-z0-9-]*))");
  static const std::regex short_option(R"((?:^|[^\w-])(-[A-Za-z])(?![\w-]))");
  Words words;
  for (const std::regex* pattern : {&long_option, &short_option}) {
    if (pattern == &short_option && !short_too) break;
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
      words.insert((*it)[1]);
    }
  }
  return words;
}

// An option of --help that takes a value: its forms and the values it lists ({a,b}), if any.
struct ValueOption {
  std::vector<std::string> forms;
  std::vector<std::string> choices;
};

// The options of --help's option list whose entry names a value after the option
// ("  -j,--jobs N:UINT …", "  --target-platform TARGET_PLATFORM:{android,ios,both}=both").
std::vector<ValueOption> value_options(const std::string& help) {
  // A flag's entry may go on with "Excludes: ...", which names no value.
  static const std::regex entry(
      R"(^  ((?:-[A-Za-z],)?--[a-z0-9-]+) ([A-Z_]+)(?![a-z])(?::\{([^}]*)\})?)",
      std::regex::multiline);
  std::vector<ValueOption> options;
  for (std::sregex_iterator it(help.begin(), help.end(), entry), end; it != end; ++it) {
    ValueOption option;
    std::stringstream forms((*it)[1].str());
    std::stringstream choices((*it)[3].str());
    for (std::string word; std::getline(forms, word, ',');) option.forms.push_back(word);
    for (std::string word; std::getline(choices, word, ',');) option.choices.push_back(word);
    options.push_back(option);
  }
  return options;
}

// The page with roff's escapes for a minus and font changes taken out.
std::string plain_man_page() {
  std::string page = read_file(VANTOR_MAN_PAGE);
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  return std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
}

// The options named on the first line of each entry (.TP) of the OPTIONS section.
Words man_page_entries(const std::string& page) {
  Words words;
  const std::size_t section = page.find("\n.SH OPTIONS\n");
  if (section == std::string::npos) return words;
  std::istringstream lines(page.substr(section + 1));
  std::string line;
  std::getline(lines, line);  // .SH OPTIONS
  bool tag = false;
  while (std::getline(lines, line) && line.rfind(".SH", 0) != 0) {
    if (tag) words.merge(options_in(line, true));
    tag = line == ".TP";
  }
  return words;
}

TEST(ShippedDocs, ManPageHasOneEntryForEveryOptionOfHelp) {
  const std::string help = help_text();
  const Words help_options = options_in(help, true);
  ASSERT_TRUE(help_options.count("--input-path") == 1 && help_options.count("-i") == 1);
  EXPECT_EQ(man_page_entries(plain_man_page()), help_options)
      << "every option of --help needs an entry (.TP) under OPTIONS in driver/man/vantor.1.in";
}

TEST(ShippedDocs, ManPageNamesTheVersionAndRendersWithoutWarnings) {
  const std::string page = read_file(VANTOR_MAN_PAGE);
  EXPECT_NE(page.find("\n.TH VANTOR 1 \"\" \"vantor " VANTOR_VERSION "\""), std::string::npos);
  for (const char* section :
       {"NAME", "SYNOPSIS", "OPTIONS", "ENDPOINT", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"}) {
    EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
  }
  if (std::system("command -v groff >/dev/null") != 0) GTEST_SKIP() << "no groff";
  ScratchDir dir;
  const std::string command = "groff -man -Tutf8 -ww -z " + shell_word(VANTOR_MAN_PAGE) + " 2>" +
                              shell_word((dir.path() / "warnings").string());
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(dir.path() / "warnings"), "");
}

// What bash's completion of vantor offers for the command line `words` (the last one being
// completed), run in `cwd` as bash runs it: the function that `complete -p vantor` names,
// called with the command, the current and the previous word.
Words complete(const std::vector<std::string>& words, const fs::path& cwd) {
  std::string script =
      "source " + shell_word(VANTOR_COMPLETION) + " || exit 1\n" + "COMP_WORDS=(vantor";
  for (const std::string& word : words) {
    script += ' ';
    script += shell_word(word);
  }
  script += ")\nCOMP_CWORD=";
  script += std::to_string(words.size());
  script += "\n";
  script += R"(function=$(complete -p vantor | sed -E 's/.*-F ([^ ]+) .*/\1/')
"$function" vantor "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";
  write_file(cwd / "complete.sh", script);
  const std::string command = "cd " + shell_word(cwd.string()) + " && bash complete.sh >reply";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::istringstream reply(read_file(cwd / "reply"));
  fs::remove(cwd / "complete.sh");
  fs::remove(cwd / "reply");
  Words offered;
  for (std::string line; std::getline(reply, line);) {
    if (!line.empty()) offered.insert(line);
  }
  return offered;
}

TEST(ShippedDocs, CompletionOffersEveryOptionOfHelpAndNoOther) {
  VANTOR_POSIX_ONLY("bash runs the completion script (shipped in the Linux packages only)");
  const std::string help = help_text();
  ScratchDir dir;
  const Words help_options = options_in(help, true);
  EXPECT_EQ(complete({""}, dir.path()), help_options);
  EXPECT_EQ(complete({"-"}, dir.path()), help_options);
  EXPECT_EQ(complete({"--"}, dir.path()), options_in(help, false));
  EXPECT_EQ(complete({"--start"}, dir.path()), (Words{"--start-server"}));
  // After a flag, the next word is an option again.
  EXPECT_EQ(complete({"--start-server", "--k"}, dir.path()), (Words{"--keep-going"}));
}

TEST(ShippedDocs, CompletionAfterAnOptionWithAValueOffersWhatItTakes) {
  VANTOR_POSIX_ONLY("bash runs the completion script (shipped in the Linux packages only)");
  const std::string help = help_text();
  ScratchDir dir;
  fs::create_directories(dir.path() / "models" / "Horizons");
  fs::create_directories(dir.path() / "my endpoint");
  write_file(dir.path() / "notes.ts", "");
  const std::vector<ValueOption> options = value_options(help);
  ASSERT_GE(options.size(), 4u);
  for (const ValueOption& option : options) {
    for (const std::string& form : option.forms) {
      const Words offered = complete({form, ""}, dir.path());
      if (!option.choices.empty()) {
        EXPECT_EQ(offered, Words(option.choices.begin(), option.choices.end())) << form;
        EXPECT_EQ(complete({form, "=", ""}, dir.path()), offered) << form << "=";
      } else {
        // A folder, a number, a word: never an option.
        for (const std::string& word : offered) {
          EXPECT_NE(word[0], '-') << form << " is followed by a value, but " << word
                                  << " is offered: name it in the case of vantor.bash";
        }
      }
    }
  }
  for (const char* form : {"-i", "--input-path", "-o", "--output-path"}) {
    EXPECT_EQ(complete({form, ""}, dir.path()), (Words{"models", "my endpoint"})) << form;
    EXPECT_EQ(complete({form, "models/"}, dir.path()), (Words{"models/Horizons"})) << form;
  }
  EXPECT_EQ(complete({"--target-platform", "i"}, dir.path()), (Words{"ios"}));
}

}  // namespace
