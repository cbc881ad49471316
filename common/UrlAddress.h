// What a hyperlink label points at, and the address it hands to the shell.
// Kept free of Windows headers so that the address rules can be checked on
// their own; the label itself lives in common/win32/RUrllabel.h.
#pragma once

#include <string>

namespace kv {

// Kind of address; decides the scheme prefix put in front of the URL.
enum class TUrlType { Http, Mail, Ftp, Custom };

// The message shown when a mail subject is given to a label that is not a
// mail label.
extern const wchar_t kMailSubjectOnlyForMail[];  // "Must be only on MAIL type"

class UrlTarget {
 public:
  TUrlType UrlType = TUrlType::Http;
  std::wstring URL;            // the address without its scheme prefix
  std::wstring CustomUrlType;  // the prefix used for TUrlType::Custom

  // A subject only makes sense for a mail address: for any other type the
  // subject is refused (false) and the previous one stays.
  bool SetMailSubject(const std::wstring& subject);
  const std::wstring& MailSubject() const { return mailSubject_; }

  // "http://" + URL, "mailto:" + URL + "?Subject=" + subject (also when the
  // subject is empty), "ftp://" + URL, or CustomUrlType + URL.
  std::wstring Address() const;

 private:
  std::wstring mailSubject_;
};

}  // namespace kv
