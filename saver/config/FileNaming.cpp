#include "saver/config/FileNaming.h"

namespace kv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasExtension(std::string_view path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

std::string WithDefaultExtension(std::string_view path) {
  std::string out(path);
  if (!HasExtension(path)) out += ".exe";
  return out;
}

}  // namespace

std::string UnquotedPath(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    const size_t close = text.find('"');
    if (close != std::string_view::npos) text = text.substr(0, close);
  }
  return std::string(text);
}

std::string CanonicalPathText(std::string_view text) {
  std::string path = UnquotedPath(text);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) {
    path = "\\\\" + path.substr(8);
  } else if (path.rfind("\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  // The root: "X:\" or "\\server\share\"; the rest is components.
  std::string root;
  size_t rest = 0;
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    root = path.substr(0, 3);
    rest = 3;
  } else if (path.rfind("\\\\", 0) == 0) {
    const size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return {};
    const size_t share = path.find('\\', server + 1);
    if (share == server + 1) return {};
    root = path.substr(0, share == std::string::npos ? path.size() : share) + "\\";
    rest = share == std::string::npos ? path.size() : share + 1;
  } else {
    return {};
  }
  std::vector<std::string> parts;
  size_t at = rest;
  while (at <= path.size()) {
    size_t end = path.find('\\', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  // Windows drops trailing dots and blanks of the last component.
  while (!parts.empty()) {
    std::string& last = parts.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (!last.empty()) break;
    parts.pop_back();
  }
  std::string out = root;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool NamesSameFile(const std::string& a, const std::string& b, FileIdentities& files) {
  const std::optional<FileIdentity> first = files.Identify(UnquotedPath(a));
  const std::optional<FileIdentity> second = files.Identify(UnquotedPath(b));
  if (first && second) return *first == *second;
  const std::string canonical = CanonicalPathText(a);
  return !canonical.empty() && canonical == CanonicalPathText(b);
}

std::vector<std::string> CommandLineProgramCandidates(std::string_view commandLine) {
  std::vector<std::string> candidates;
  std::string_view line = commandLine;
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return candidates;
  if (line.front() == '"') {
    line.remove_prefix(1);
    const size_t close = line.find('"');
    candidates.push_back(WithDefaultExtension(line.substr(0, close)));
    return candidates;
  }
  for (size_t at = 0; at < line.size(); ++at) {
    if (IsBlank(line[at]) && at > 0 && !IsBlank(line[at - 1])) candidates.push_back(WithDefaultExtension(line.substr(0, at)));
  }
  std::string_view whole = line;
  while (!whole.empty() && IsBlank(whole.back())) whole.remove_suffix(1);
  if (candidates.empty() || candidates.back() != WithDefaultExtension(whole))
    candidates.push_back(WithDefaultExtension(whole));
  return candidates;
}

bool CommandRunsFile(std::string_view commandLine, const std::string& program, FileIdentities& files) {
  const std::vector<std::string> candidates = CommandLineProgramCandidates(commandLine);
  for (const std::string& candidate : candidates) {
    if (files.Identify(candidate)) return NamesSameFile(candidate, program, files);
  }
  for (const std::string& candidate : candidates) {
    if (NamesSameFile(candidate, program, files)) return true;
  }
  return false;
}

std::string FileOfInstallArguments(std::string_view arguments) {
  arguments = Trimmed(arguments);
  size_t blank = 0;
  while (blank < arguments.size() && !IsBlank(arguments[blank])) ++blank;
  if (blank == arguments.size()) return {};
  return UnquotedPath(arguments.substr(blank));
}

std::string FileOfScreenSaverSetting(std::string_view value, const std::string& systemFolder) {
  const std::string file = UnquotedPath(value);
  if (file.empty() || file.find_first_of("\\/") != std::string::npos || systemFolder.empty()) return file;
  return systemFolder + (systemFolder.back() == '\\' ? "" : "\\") + file;
}

}  // namespace kv
