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

StartupArgs ParseCommandLine(const std::vector<std::string>& args, ForegroundWindowSource& foreground) {
  StartupArgs result;
  if (args.empty()) return result;  // ConfigPlain

  const std::string& first = args[0];
  char letter = first.size() >= 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(first[1]))) : '\0';

  auto readHandle = [&] {
    if (args.size() == 2) {
      result.ParentHandle = HandleFromText(args[1]);
    } else {
      result.ParentHandle = HandleFromText(first.size() > 3 ? first.substr(3) : std::string());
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
