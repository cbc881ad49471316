#include "common/UrlAddress.h"

namespace kv {

const wchar_t kMailSubjectOnlyForMail[] = L"Must be only on MAIL type";

bool UrlTarget::SetMailSubject(const std::wstring& subject) {
  if (UrlType != TUrlType::Mail) return false;
  mailSubject_ = subject;
  return true;
}

std::wstring UrlTarget::Address() const {
  switch (UrlType) {
    case TUrlType::Http:
      return L"http://" + URL;
    case TUrlType::Mail:
      return L"mailto:" + URL + L"?Subject=" + mailSubject_;
    case TUrlType::Ftp:
      return L"ftp://" + URL;
    case TUrlType::Custom:
      return CustomUrlType + URL;
  }
  return URL;
}

}  // namespace kv
