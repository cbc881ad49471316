// kestrano-vexa.xml against the program: XScreenSaver's settings program
// builds the command line from it, passes a slider's option only when the
// slider is off its default and a check box's option only in one state. An
// option the program refuses ends the hack at once; a default that differs
// from the program's own is a setting the user cannot choose.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "linux/HackOptions.h"
#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"

namespace kv {
namespace {

// One element of the description: its name and its attributes.
struct Element {
  std::string name;
  bool closing = false;
  std::map<std::string, std::string> attributes;
};

// The description as an XML parser reads it (Python's xml.etree): each
// element in document order, one line each ("number<TAB>arg=--x %<TAB>
// high=6 ..."), and the end of each that holds others ("/select"). A file
// that is no well-formed XML gives no elements.
std::vector<Element> ParseElements(const std::string& path) {
  static const char kParse[] = R"(
import sys, xml.etree.ElementTree as ET
def walk(e):
    print("\t".join([e.tag] + [k + "=" + v for k, v in e.attrib.items()]))
    for child in e:
        walk(child)
    if len(e):
        print("/" + e.tag)
walk(ET.parse(sys.argv[1]).getroot())
)";
  // The program has no single quote in it.
  const std::string command = "PYTHONIOENCODING=utf-8 python3 -c '" + std::string(kParse) + "' '" + path + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (pclose(pipe) != 0) {
    ADD_FAILURE() << "the XML parser refuses " << path << ":\n" << output;
    return {};
  }
  std::vector<Element> elements;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    Element e;
    std::istringstream fields(line);
    std::getline(fields, e.name, '\t');
    if (e.name.rfind('/', 0) == 0) {
      e.name.erase(0, 1);
      e.closing = true;
    }
    for (std::string field; std::getline(fields, field, '\t');) {
      const size_t eq = field.find('=');
      e.attributes[field.substr(0, eq)] = eq == std::string::npos ? "" : field.substr(eq + 1);
    }
    elements.push_back(e);
  }
  return elements;
}

// Read once for all the tests.
const std::vector<Element>& ReadElements(const std::string& path) {
  static const std::vector<Element> elements = ParseElements(path);
  return elements;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The program's options after this command line; nothing (and a failure)
// when it refuses them.
std::optional<HackOptions> Accepts(const std::string& commandLine) {
  std::vector<std::string> words = Words(commandLine);
  std::vector<const char*> argv = {"kestrano-vexa"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  try {
    return ParseHackOptions(static_cast<int>(argv.size()), argv.data(), nullptr);
  } catch (const OptionError& e) {
    ADD_FAILURE() << "'" << commandLine << "' is refused: " << e.what();
    return std::nullopt;
  }
}

// Everything an option can change, to see whether one changed anything.
std::vector<int32_t> Outcome(const HackOptions& o) {
  std::vector<int32_t> values = {o.fps, o.root};
  for (const SettingRow& row : SettingsTable()) values.push_back(SettingValue(row, o.settings));
  return values;
}

class HackXml : public ::testing::Test {
 protected:
  void SetUp() override {
    elements_ = ReadElements(KV_HACK_XML);
    ASSERT_FALSE(elements_.empty()) << "cannot read " << KV_HACK_XML;
  }

  // Notes the option (the first word of `arg`) as offered; the row it sets,
  // if it is a setting. The description uses the player's names only.
  const SettingRow* Offer(const std::string& arg) {
    const std::vector<std::string> words = Words(arg);
    if (words.empty()) {
      ADD_FAILURE() << "an empty option";
      return nullptr;
    }
    offered_.insert(words.front());
    const SettingRow* row = SettingForOption(words.front());
    if (!row && words.front() != "--fps" && words.front() != "--root")
      ADD_FAILURE() << words.front() << " is neither a setting's option nor --fps or --root";
    return row;
  }

  std::vector<Element> elements_;
  std::set<std::string> offered_;
  const std::vector<int32_t> defaults_ = Outcome(HackOptions{});
};

TEST_F(HackXml, EveryOptionIsAcceptedWithTheProgramsDefaults) {
  const SaverSettings defaults;
  std::vector<const Element*> select;  // the options of the open <select>
  bool inSelect = false;
  for (const Element& e : elements_) {
    SCOPED_TRACE("<" + e.name + " id=\"" + (e.attributes.count("id") ? e.attributes.at("id") : "") + "\">");
    const auto attribute = [&e](const char* name) {
      const auto found = e.attributes.find(name);
      return found == e.attributes.end() ? std::string() : found->second;
    };
    if (e.name == "command") {
      Offer(attribute("arg"));
      Accepts(attribute("arg"));
    } else if (e.name == "number") {
      // A slider: its option with its low end, its high end and its default.
      const std::string arg = attribute("arg");
      ASSERT_NE(arg.find('%'), std::string::npos) << arg;
      const SettingRow* row = Offer(arg);
      ASSERT_NE(row, nullptr);
      std::map<std::string, int32_t> values;
      for (const char* end : {"low", "high", "default"}) {
        const std::string given = attribute(end);
        std::string command = arg;
        command.replace(command.find('%'), 1, given);
        const std::optional<HackOptions> o = Accepts(command);
        if (o) values[end] = SettingValue(*row, o->settings);
      }
      // XScreenSaver leaves the option out at the default: the program's
      // default must be the same number.
      EXPECT_EQ(values["default"], SettingValue(*row, defaults));
      EXPECT_LT(values["low"], values["high"]);
      if (row->dialog == DialogRole::Slider) {
        // The same range as the Windows configuration dialog.
        EXPECT_EQ(values["low"], row->slider.min);
        EXPECT_EQ(values["high"], row->slider.max);
      }
    } else if (e.name == "boolean") {
      // Exactly one of the two states passes an option, and it changes
      // something: the other state is the program's default.
      const std::string set = attribute("arg-set"), unset = attribute("arg-unset");
      ASSERT_NE(set.empty(), unset.empty()) << "arg-set or arg-unset, one of them";
      Offer(set + unset);
      const std::optional<HackOptions> o = Accepts(set + unset);
      if (o) {
        EXPECT_NE(Outcome(*o), defaults_) << set + unset << " changes nothing";
      }
    } else if (e.name == "select") {
      inSelect = !e.closing;
      if (!e.closing) {
        select.clear();
        continue;
      }
      // One choice passes nothing (the default); the others each lead to a
      // different setting, none of them the default.
      std::set<std::vector<int32_t>> outcomes = {defaults_};
      std::set<const SettingRow*> rows;
      int silent = 0;
      for (const Element* option : select) {
        const std::string arg = option->attributes.count("arg-set") ? option->attributes.at("arg-set") : "";
        if (arg.empty()) {
          ++silent;
          continue;
        }
        rows.insert(Offer(arg));
        if (const std::optional<HackOptions> o = Accepts(arg)) {
          EXPECT_TRUE(outcomes.insert(Outcome(*o)).second) << arg << " chooses what another choice chooses";
        }
      }
      EXPECT_EQ(silent, 1) << "choices without an option";
      // A choice among the dialog's radio buttons offers each of them.
      if (rows.size() == 1 && *rows.begin() && (*rows.begin())->dialog == DialogRole::RadioGroup) {
        EXPECT_EQ(select.size(), (*rows.begin())->radios.size());
      }
    } else if (e.name == "option" && inSelect) {
      select.push_back(&e);
    }
  }
}

// Every setting a user would choose is in the description; --fade-in is
// left out because nothing reads it.
TEST_F(HackXml, OffersEverySetting) {
  for (const Element& e : elements_)
    for (const char* name : {"arg", "arg-set", "arg-unset"})
      if (e.attributes.count(name) && e.name != "option") Offer(e.attributes.at(name));
  for (const Element& e : elements_)
    if (e.name == "option" && e.attributes.count("arg-set")) Offer(e.attributes.at("arg-set"));
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption || std::string(row.playerOption) == "--fade-in") continue;
    EXPECT_TRUE(offered_.count(row.playerOption)) << row.playerOption << " is not in the description";
  }
  EXPECT_TRUE(offered_.count("--fps"));
}

// Every slider of the description, written out by hand: a slider end
// that moves (the logo speed's top from 5 to 4, say) or a slider nobody
// wrote down here fails.
TEST_F(HackXml, EverySlidersEndsAreTheIntendedOnes) {
  struct Slider {
    const char* id;
    const char* arg;
    const char* low;
    const char* high;
    const char* byDefault;
    const char* lowLabel;
    const char* highLabel;
  } const sliders[] = {
      {"speedtrainmove", "--speed-train-move %", "1", "6", "4", "Slow", "Fast"},
      {"pausedarkness", "--pause-darkness %", "0", "5", "1", "0 seconds", "5 seconds"},
      {"speedfadelogo", "--speed-fade-logo %", "1", "5", "4", "Slow", "Fast"},
      {"pauseshowlogo", "--pause-show-logo %", "0", "10", "2", "0 seconds", "10 seconds"},
  };
  std::vector<const Element*> numbers;
  for (const Element& e : elements_)
    if (e.name == "number" && !e.closing) numbers.push_back(&e);
  ASSERT_EQ(numbers.size(), std::size(sliders));
  for (size_t i = 0; i < numbers.size(); ++i) {
    const Slider& want = sliders[i];
    SCOPED_TRACE(want.id);
    std::map<std::string, std::string> got = numbers[i]->attributes;
    EXPECT_EQ(got["id"], want.id);
    EXPECT_EQ(got["type"], "slider");
    EXPECT_EQ(got["arg"], want.arg);
    EXPECT_EQ(got["low"], want.low);
    EXPECT_EQ(got["high"], want.high);
    EXPECT_EQ(got["default"], want.byDefault);
    EXPECT_EQ(got["_low-label"], want.lowLabel);
    EXPECT_EQ(got["_high-label"], want.highLabel);
  }
}

}  // namespace
}  // namespace kv
