#include "saver/run/CommandLine.h"

#include <cctype>

namespace kv {

uint32_t HandleFromText(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return 0;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) return 0;
    value = value * 10 + (c - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<uint32_t>(value);
}

namespace {

// Where the character after the one at `at` begins. The arguments are UTF-8,
// so a character is a lead byte and the continuation bytes after it.
size_t NextCharacter(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

StartupArgs ParseCommandLine(const std::vector<std::string>& args, ForegroundWindowSource& foreground) {
  StartupArgs result;
  if (args.empty()) return result;  // ConfigPlain

  // The switch's first character is ignored whatever it is, also when it is
  // not ASCII (an en dash from a copied command, say); the letter is the
  // character after it. Only ASCII letters name a mode, so a letter of more
  // than one byte is simply none of them.
  const std::string& first = args[0];
  const size_t letterAt = NextCharacter(first, 0);
  const size_t letterEnd = NextCharacter(first, letterAt);
  char letter = letterEnd == letterAt + 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(first[letterAt])))
                                          : '\0';

  auto readHandle = [&] {
    if (args.size() == 2) {
      result.ParentHandle = HandleFromText(args[1]);
    } else {
      // The handle glued to the switch behind a separator: three characters dropped.
      result.ParentHandle = HandleFromText(first.substr(NextCharacter(first, letterEnd)));
    }
  };

  switch (letter) {
    case 'C':
      result.Mode = RunMode::Config;
      result.StartForegroundWindow = foreground.CurrentForegroundWindow();
      break;
    case 'A':
      result.Mode = RunMode::ChangePassword;
      readHandle();
      break;
    case 'I':
      result.Mode = RunMode::NoAction;
      readHandle();
      break;
    case 'P':
      result.Mode = RunMode::Preview;
      readHandle();
      break;
    case 'U':
      result.Mode = RunMode::Uninstall;
      readHandle();
      break;
    default:
      result.Mode = RunMode::Saver;
      result.StartForegroundWindow = foreground.CurrentForegroundWindow();
      if (args.size() > 1) result.Mode = RunMode::ConfigPlain;
      break;
  }
  return result;
}

}  // namespace kv
