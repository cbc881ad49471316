// The manual page the build writes (kestrano-vexa.6) against man and against
// the program: it renders without a warning from man (lintian's check), has
// the NAME line Debian's tools read, and every option it documents is one
// the program takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "linux/HackOptions.h"

namespace kv {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(HackManPage, IsASectionSixPageThatManReadsWithoutWarnings) {
  const std::string page = ReadText(KV_HACK_MAN);
  ASSERT_FALSE(page.empty()) << "cannot read " << KV_HACK_MAN;
  EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\.TH KESTRANO-VEXA 6 )")));
  EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\.SH NAME\nkestrano-vexa \\- \S)")));
  if (Output("command -v man").empty()) GTEST_SKIP() << "man is not installed";
  // lintian's way of running man; anything on stderr is a warning.
  const std::string warnings = Output("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" +
                                   std::string(KV_HACK_MAN) + "' 2>&1 >/dev/null");
  EXPECT_EQ(warnings, "");
}

TEST(HackManPage, EveryOptionItDocumentsIsTaken) {
  const std::string page = ReadText(KV_HACK_MAN);
  // ".TP\n\fB\-\-pixel\-size\fR \fIN\fR"
  const std::regex entry(R"(\.TP\n\\fB((?:\\-|[a-z0-9])+)\\fR(?: \\fI([^\\]+)\\fR)?)");
  int documented = 0;
  for (std::sregex_iterator m(page.begin(), page.end(), entry), end; m != end; ++m) {
    const std::string option = std::regex_replace((*m)[1].str(), std::regex(R"(\\-)"), "-");
    const std::string form = std::regex_replace((*m)[2].str(), std::regex(R"(\\-)"), "-");
    // A value of the form the page gives: a window id, a number, the first
    // of two words.
    std::string value;
    if (form == "ID")
      value = "0x400001";
    else if (form == "N" || form == "S" || form == "0|1")
      value = "1";
    else if (!form.empty())
      value = form.substr(0, form.find('|'));
    std::vector<const char*> argv = {"kestrano-vexa", option.c_str()};
    if (!value.empty()) argv.push_back(value.c_str());
    SCOPED_TRACE(option + " " + value);
    EXPECT_NO_THROW(ParseHackOptions(static_cast<int>(argv.size()), argv.data(), nullptr));
    ++documented;
  }
  EXPECT_GE(documented, 20);
}

}  // namespace
}  // namespace kv
