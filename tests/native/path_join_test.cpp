#include <gtest/gtest.h>

#include "saver/base/PathJoin.h"

namespace kv {
namespace {

TEST(PathJoin, OneBackslashBetweenDirectoryAndName) {
  struct Case {
    const wchar_t* dir;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"C:\\WINDOWS\\SYSTEM", L"C:\\WINDOWS\\SYSTEM\\MPR.DLL"},
      {L"C:\\WINDOWS\\SYSTEM\\", L"C:\\WINDOWS\\SYSTEM\\MPR.DLL"},
      {L"C:\\", L"C:\\MPR.DLL"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, L"MPR.DLL"), c.expected);
}

}  // namespace
}  // namespace kv
