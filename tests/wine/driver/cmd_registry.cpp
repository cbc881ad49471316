// Driver commands on the registry of the current user and the machine.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// ---------------------------------------------------------------- registry

// "HKCU\Software\X" -> root and subkey.
bool SplitKey(const std::wstring& path, HKEY& root, std::wstring& sub) {
  size_t slash = path.find(L'\\');
  std::wstring head = path.substr(0, slash);
  sub = slash == std::wstring::npos ? L"" : path.substr(slash + 1);
  if (head == L"HKCU" || head == L"HKEY_CURRENT_USER")
    root = HKEY_CURRENT_USER;
  else if (head == L"HKLM" || head == L"HKEY_LOCAL_MACHINE")
    root = HKEY_LOCAL_MACHINE;
  else
    return false;
  return true;
}

HKEY KeyArg(const std::wstring& path, std::wstring& sub) {
  HKEY root;
  if (!SplitKey(path, root, sub)) BadUsage(L"key must start with HKCU\\ or HKLM\\: " + path);
  return root;
}

// "(default)" names the key's unnamed value.
std::wstring ValueName(const std::wstring& name) { return name == L"(default)" ? L"" : name; }

const NamedNumber kTypes[] = {
    {L"REG_SZ", REG_SZ},       {L"REG_EXPAND_SZ", REG_EXPAND_SZ}, {L"REG_MULTI_SZ", REG_MULTI_SZ},
    {L"REG_DWORD", REG_DWORD}, {L"REG_BINARY", REG_BINARY},       {L"REG_QWORD", REG_QWORD},
    {L"REG_NONE", REG_NONE},
};

std::wstring TypeName(DWORD type) {
  for (const NamedNumber& t : kTypes)
    if (t.value == type) return t.name;
  return L"REG_TYPE_" + std::to_wstring(type);
}

// The same text as "wine reg query" prints: REG_DWORD 0x1, REG_SZ text,
// REG_BINARY 0A0B, REG_MULTI_SZ a\0b.
std::wstring DataText(DWORD type, const std::vector<BYTE>& data) {
  wchar_t buf[32];
  switch (type) {
    case REG_DWORD: {
      DWORD v = 0;
      memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
      swprintf(buf, 32, L"0x%lx", static_cast<unsigned long>(v));
      return buf;
    }
    case REG_QWORD: {
      unsigned long long v = 0;
      memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
      swprintf(buf, 32, L"0x%llx", v);
      return buf;
    }
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      std::wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
      while (!s.empty() && s.back() == L'\0') s.pop_back();
      std::wstring out;
      for (wchar_t c : s) out += c ? std::wstring(1, c) : std::wstring(L"\\0");
      return out;
    }
    default: {
      std::wstring out;
      for (BYTE b : data) {
        swprintf(buf, 32, L"%02X", b);
        out += buf;
      }
      return out;
    }
  }
}

int RegReadCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"reg-read KEY NAME");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    PrintLine(L"no key");
    return 1;
  }
  std::wstring name = ValueName(args[1]);
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    PrintLine(L"no value");
    return 1;
  }
  data.resize(size);
  PrintLine(TypeName(type) + L" " + DataText(type, data));
  return 0;
}
KV_DRIVER_COMMAND(L"reg-read",
                  L"KEY NAME: prints the value's type and data as 'REG_DWORD 0x1' or 'REG_SZ text' "
                  L"(KEY: HKCU\\... or HKLM\\...; NAME (default) for the unnamed value; exit 1: missing)",
                  RegReadCmd);

int RegWriteCmd(const Args& args) {
  if (args.size() != 4) BadUsage(L"reg-write KEY NAME TYPE DATA");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  DWORD type = REG_NONE;
  bool known = false;
  for (const NamedNumber& t : kTypes)
    if (args[2] == t.name) type = t.value, known = true;
  if (!known) BadUsage(L"unknown type " + args[2]);
  std::vector<BYTE> data;
  const std::wstring& text = args[3];
  if (type == REG_DWORD) {
    DWORD v = static_cast<DWORD>(Number(text));
    data.assign(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + sizeof v);
  } else if (type == REG_QWORD) {
    unsigned long long v = static_cast<unsigned long long>(Number(text));
    data.assign(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + sizeof v);
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    data.assign(p, p + (text.size() + 1) * sizeof(wchar_t));
  } else if (type == REG_BINARY || type == REG_NONE) {
    if (text.size() % 2) BadUsage(L"binary data: pairs of hex digits");
    for (size_t i = 0; i < text.size(); i += 2) data.push_back(static_cast<BYTE>(Number(L"0x" + text.substr(i, 2))));
  } else {
    BadUsage(L"reg-write: REG_DWORD, REG_QWORD, REG_SZ, REG_EXPAND_SZ, REG_BINARY or REG_NONE");
  }
  HKEY key;
  if (RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  LONG rc = RegSetValueExW(key, ValueName(args[1]).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
KV_DRIVER_COMMAND(L"reg-write",
                  L"KEY NAME TYPE DATA: writes a value, creating the key (TYPE: REG_DWORD, REG_QWORD, REG_SZ, "
                  L"REG_EXPAND_SZ, REG_BINARY (hex pairs), REG_NONE)",
                  RegWriteCmd);

int RegDeleteCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"reg-delete KEY NAME");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 1;
  LONG rc = RegDeleteValueW(key, ValueName(args[1]).c_str());
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
KV_DRIVER_COMMAND(L"reg-delete", L"KEY NAME: deletes a value (exit 1: it was not there)", RegDeleteCmd);

int RegDeleteKeyCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"reg-delete-key KEY");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  if (sub.empty()) BadUsage(L"reg-delete-key refuses a whole root");
  return RegDeleteTreeW(root, sub.c_str()) == ERROR_SUCCESS ? 0 : 1;  // the key itself goes too
}
KV_DRIVER_COMMAND(L"reg-delete-key", L"KEY: deletes the key with everything below it (exit 1: it was not there)",
                  RegDeleteKeyCmd);

int RegExistsCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"reg-exists KEY");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  RegCloseKey(key);
  return 0;
}
KV_DRIVER_COMMAND(L"reg-exists", L"KEY: exit 0 when the key exists, 1 when not", RegExistsCmd);

}  // namespace
}  // namespace kvdriver
