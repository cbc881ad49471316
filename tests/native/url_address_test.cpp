#include "common/UrlAddress.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(UrlAddress, EachTypeBuildsItsAddress) {
  struct Case {
    TUrlType type;
    const wchar_t* url;
    const wchar_t* custom;
    const wchar_t* subject;  // nullptr: none given
    const wchar_t* expected;
  } cases[] = {
      {TUrlType::Http, L"www.example.com/a", L"", nullptr, L"http://www.example.com/a"},
      {TUrlType::Ftp, L"ftp.example.com/pub", L"", nullptr, L"ftp://ftp.example.com/pub"},
      {TUrlType::Mail, L"a@example.org", L"", L"[KVn]", L"mailto:a@example.org?Subject=[KVn]"},
      // The subject part comes also when the subject is empty.
      {TUrlType::Mail, L"a@example.org", L"", nullptr, L"mailto:a@example.org?Subject="},
      {TUrlType::Custom, L"example.com/x", L"news:", nullptr, L"news:example.com/x"},
      // The prefix of a custom address is used as given, nothing added.
      {TUrlType::Custom, L"x", L"", nullptr, L"x"},
  };
  for (const Case& c : cases) {
    UrlTarget t;
    t.UrlType = c.type;
    t.URL = c.url;
    t.CustomUrlType = c.custom;
    if (c.subject) {
      EXPECT_TRUE(t.SetMailSubject(c.subject));
    }
    EXPECT_EQ(t.Address(), c.expected);
  }
}

TEST(UrlAddress, MailSubjectOnlyForMail) {
  UrlTarget t;
  EXPECT_EQ(t.UrlType, TUrlType::Http);  // the initial type
  EXPECT_FALSE(t.SetMailSubject(L"[KVn]"));
  EXPECT_EQ(t.MailSubject(), L"");
  for (TUrlType type : {TUrlType::Ftp, TUrlType::Custom}) {
    t.UrlType = type;
    EXPECT_FALSE(t.SetMailSubject(L"x"));
  }
  t.UrlType = TUrlType::Mail;
  ASSERT_TRUE(t.SetMailSubject(L"[KVn]"));
  // A later refused subject keeps the one accepted before.
  t.UrlType = TUrlType::Http;
  EXPECT_FALSE(t.SetMailSubject(L"other"));
  EXPECT_EQ(t.MailSubject(), L"[KVn]");
  EXPECT_STREQ(kMailSubjectOnlyForMail, L"Must be only on MAIL type");
}

}  // namespace
}  // namespace kv
