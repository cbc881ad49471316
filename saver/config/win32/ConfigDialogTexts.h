// The configuration dialog's own texts that are not captions of the form:
// the maker's details on the information page and the licence pages. The
// German captions live in the dialog resource; the English ones in the
// dialog's caption table.
#pragma once

namespace kv {

struct MakerTexts {
  const wchar_t* written;       // author credit
  const wchar_t* rights;        // rights notice
  const wchar_t* versionEnding; // after the version number and release marker
};

extern const MakerTexts kGermanMakerTexts;
extern const MakerTexts kEnglishMakerTexts;

// German licence page: two headed blocks.
extern const wchar_t kGermanTermsOfUse[];
extern const wchar_t kGermanDisclaimer[];
// English licence page: one text.
extern const wchar_t kEnglishLicense[];

}  // namespace kv
