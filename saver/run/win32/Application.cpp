#include "saver/run/win32/Application.h"

namespace kv {
namespace {
std::wstring g_name;
std::wstring g_title;
}  // namespace

const std::wstring& ApplicationName() { return g_name; }
void SetApplicationName(const std::wstring& name) { g_name = name; }

const std::wstring& ApplicationTitle() { return g_title; }
void SetApplicationTitle(const std::wstring& title) { g_title = title; }

}  // namespace kv
