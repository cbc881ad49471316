// The maker's link addresses, shared by the configuration dialog and the
// setup program so that both point at the same places. No real site exists
// for them, so they live under the reserved example domains.
#pragma once

namespace kv {

// The firm's web site (without scheme, as a TUrlType::Http label takes it).
inline constexpr wchar_t kFirmWebAddress[] = L"www.example.com/nordquell";
// The author's mail address and web site.
inline constexpr wchar_t kAuthorMailAddress[] = L"arne.velsmann@example.org";
inline constexpr wchar_t kAuthorWebAddress[] = L"www.example.org/velsmann";
// The product's page on the author's web site.
inline constexpr wchar_t kProductWebAddress[] = L"www.example.org/velsmann/kestrano";

}  // namespace kv
