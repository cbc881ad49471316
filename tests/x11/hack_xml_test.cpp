// kestrano-vexa.xml against the program: XScreenSaver's settings program
// builds the command line from it, passes a slider's option only when the
// slider is off its default and a check box's option only in one state. An
// option the program refuses ends the hack at once; a default that differs
// from the program's own is a setting the user cannot choose.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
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

std::vector<Element> ReadElements(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  std::vector<Element> elements;
  const std::regex tag(R"(<(/?)([A-Za-z_]+)([^>]*)>)");
  const std::regex attribute(R"re(([A-Za-z_-]+)="([^"]*)")re");
  for (std::sregex_iterator t(xml.begin(), xml.end(), tag), end; t != end; ++t) {
    Element e{(*t)[2], (*t)[1] == "/", {}};
    const std::string inside = (*t)[3];
    for (std::sregex_iterator a(inside.begin(), inside.end(), attribute); a != end; ++a) e.attributes[(*a)[1]] = (*a)[2];
    elements.push_back(e);
  }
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
        const std::optional<HackOptions> o = Accepts(std::regex_replace(arg, std::regex("%"), given));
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

}  // namespace
}  // namespace kv
