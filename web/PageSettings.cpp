#include "web/PageSettings.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"

// Rows name only the fields they need; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv::page {
namespace {

// The page's words for a setting the settings table offers to
// XScreenSaver's settings program (its English words are the table's):
// German for all of them, and English where the table has none (a choice's
// caption) or where the page says it more shortly. Choices and ends follow
// the table's order.
struct PageWords {
  const char* option;
  const char* germanLabel;
  const char* englishLabel;  // nullptr: the table's
  std::array<const char*, 5> germanChoices;
  std::array<const char*, 5> englishChoices;  // nullptr: the table's
  const char* germanLow;
  const char* germanHigh;
};

constexpr PageWords kWords[] = {
    {"--linara", "Linara-Z\xC3\xBCge"},
    {"--h0m-d", "Schmalspur Deutschland"},
    {"--h0m-ch", "Schmalspur Schweiz"},
    {"--track-method", "Schienen", "Tracks", {"Legen", "Einblenden"}},
    {"--show-logo", "Logo zwischen den Z\xC3\xBCgen ein- und ausblenden"},
    {"--show-company", "Logo in der Ecke verbergen"},
    {"--show-train", "Artikelbeschreibungen"},
    {"--train-type", "Zugfolge", "Train order", {"Feste Reihenfolge", "Zuf\xC3\xA4llig"}, {"Fixed order", "Random order"}},
    {"--pixel-size", "Pixelgr\xC3\xB6\xC3\x9F" "e", "Pixel size",
     {"Automatisch", "1 \xC3\x97", "2 \xC3\x97", "3 \xC3\x97", "4 \xC3\x97"},
     {"Automatic", "1 \xC3\x97", "2 \xC3\x97", "3 \xC3\x97", "4 \xC3\x97"}},
    {"--speed-fade-logo", "Geschwindigkeit des Logos", nullptr, {}, {}, "Langsam", "Schnell"},
    {"--speed-train-move", "Schienen und Z\xC3\xBCge", nullptr, {}, {}, "Langsam", "Schnell"},
    {"--pause-show-logo", "Wie lange das Logo bleibt", nullptr, {}, {}, "0 Sekunden", "10 Sekunden"},
    {"--pause-darkness", "Dunkelheit zwischen den Z\xC3\xBCgen", nullptr, {}, {}, "0 Sekunden", "5 Sekunden"},
};

// On a page there is one screen and nothing behind the show.
bool MeansNothingOnAPage(const SettingRow& row) {
  return row.member == SettingMember(&SaverSettings::Monitors) ||
         row.member == SettingMember(&SaverSettings::ClearScreen);
}

const PageWords* WordsFor(const SettingRow& row) {
  for (const PageWords& w : kWords)
    if (std::string_view(w.option) == row.playerOption) return &w;
  return nullptr;
}

// A row's two words ("lay|fade"): on, then off; empty for other rows.
std::pair<std::string, std::string> OnOffWords(const SettingRow& row) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (words == "0|1" || bar == std::string::npos) return {};
  return {words.substr(0, bar), words.substr(bar + 1)};
}

// The number as the address writes it.
std::string AddressText(const SettingRow& row, int32_t value) {
  const auto [on, off] = OnOffWords(row);
  if (!on.empty()) return value != 0 ? on : off;
  return std::to_string(value);
}

// The form a setting's value takes, for a message.
std::string ValueForm(const SettingRow& row, bool german) {
  const auto [on, off] = OnOffWords(row);
  if (!on.empty()) return on + (german ? " oder " : " or ") + off;
  if (std::string_view(row.playerValue) == "0|1") return german ? "0 oder 1" : "0 or 1";
  return (german ? "eine ganze Zahl von " : "a whole number from ") + std::to_string(row.playerLow) +
         (german ? " bis " : " to ") + std::to_string(row.playerHigh);
}

std::string DefaultText(const SettingRow& row) { return AddressText(row, SettingValue(row, SaverSettings{})); }

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  JsonObject& Field(const char* name, std::string_view text) {
    Name(name);
    AppendJsonString(out_, text);
    return *this;
  }
  JsonObject& Number(const char* name, long long value) {
    Name(name);
    out_ += std::to_string(value);
    return *this;
  }
  // The caller writes the value next.
  void Name(const char* name) {
    if (!first_) out_ += ',';
    first_ = false;
    AppendJsonString(out_, name);
    out_ += ':';
  }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace

std::string Echo(std::string_view text, size_t limit) {
  std::string out;
  size_t characters = 0, i = 0;
  while (i < text.size()) {
    // A character is a lead byte and the continuation bytes (10xxxxxx) after it.
    size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    if (characters == limit) return out + "...";
    if (text[i] == '\0')
      out += "\xE2\x90\x80";  // U+2400, the symbol for NUL
    else
      out.append(text.substr(i, end - i));
    ++characters;
    i = end;
  }
  return out;
}

SettingResult ApplyAddressSetting(std::string_view name, std::string_view value, bool german,
                                  SaverSettings& settings, std::string& message) {
  const SettingRow* row = nullptr;
  if (name.size() <= kLongestName && name.find('\0') == std::string_view::npos)
    row = SettingForOption("--" + std::string(name));
  if (!row) {
    message = german ? "Unbekannte Einstellung \xE2\x80\x9E" + Echo(name) + "\xE2\x80\x9C: \xC3\xBC" "bergangen."
                     : "Unknown setting \"" + Echo(name) + "\": ignored.";
    return SettingResult::Unknown;
  }
  try {
    // A NUL would end the value early wherever it is read as C text.
    if (value.size() > kLongestValue || value.find('\0') != std::string_view::npos)
      throw OptionValueError("not a value");
    // Out of range is as wrong as no number here.
    std::vector<std::string> outOfRange;
    const int32_t parsed = ParseSettingOption(*row, std::string(value), outOfRange);
    if (!outOfRange.empty()) throw OptionValueError(outOfRange.front());
    SetSettingValue(*row, settings, parsed);
    return SettingResult::Taken;
  } catch (const OptionValueError&) {
    SetSettingValue(*row, settings, SettingValue(*row, SaverSettings{}));
    message = german ? std::string(name) + ": \xE2\x80\x9E" + Echo(value) + "\xE2\x80\x9C geht nicht (" +
                           ValueForm(*row, true) + "); es gilt " + DefaultText(*row) + "."
                     : std::string(name) + ": \"" + Echo(value) + "\" is not allowed (" + ValueForm(*row, false) +
                           "); the default " + DefaultText(*row) + " applies.";
    return SettingResult::Refused;
  }
}

std::string SettingsDescription(const SaverSettings& current, bool german) {
  std::string out = "[";
  for (const SettingRow& row : SettingsTable()) {
    if (!row.playerOption || row.hack.control == HackControl::None || MeansNothingOnAPage(row)) continue;
    const PageWords* words = WordsFor(row);
    // A setting offered without the page's words is a mistake of this file.
    if (!words) throw std::logic_error(std::string("the page has no words for ") + row.playerOption);
    if (out.size() > 1) out += ',';
    JsonObject o(out);
    o.Field("name", row.playerOption + 2);
    const char* label = german ? words->germanLabel : words->englishLabel ? words->englishLabel : row.hack.label;
    o.Field("label", label ? label : "");
    o.Field("default", DefaultText(row));
    const int32_t value = SettingValue(row, current);
    switch (row.hack.control) {
      case HackControl::CheckBox:
        o.Field("kind", "check");
        o.Field("value", AddressText(row, value));
        break;
      case HackControl::Slider:
        o.Field("kind", "range");
        o.Field("value", std::to_string(value));
        o.Number("low", row.hack.low);
        o.Number("high", row.hack.high);
        o.Field("lowLabel", german ? words->germanLow : row.hack.lowLabel);
        o.Field("highLabel", german ? words->germanHigh : row.hack.highLabel);
        break;
      case HackControl::Choice: {
        o.Field("kind", "choice");
        // A value the choices do not name (a fixed order of 7) shows as
        // the choice that does the same: any number but 0 is "on".
        std::string shown;
        for (const HackChoice& c : row.hack.choices)
          if (c.value == value) shown = AddressText(row, c.value);
        for (const HackChoice& c : row.hack.choices)
          if (shown.empty() && (c.value != 0) == (value != 0)) shown = AddressText(row, c.value);
        o.Field("value", shown);
        o.Name("choices");
        out += '[';
        for (size_t i = 0; i < row.hack.choices.size(); ++i) {
          const HackChoice& c = row.hack.choices[i];
          if (i) out += ',';
          JsonObject choice(out);
          choice.Field("value", AddressText(row, c.value));
          const char* pageWord = i < 5 ? (german ? words->germanChoices[i] : words->englishChoices[i]) : nullptr;
          if (german && !pageWord)
            throw std::logic_error(std::string("the page has no German words for the choices of ") + row.playerOption);
          choice.Field("label", pageWord ? pageWord : c.label);
        }
        out += ']';
        break;
      }
      case HackControl::None:
        break;
    }
  }
  return out + "]";
}

}  // namespace kv::page
