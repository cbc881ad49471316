// What each train's description plate says, in words, for screen readers
// (the plates themselves are pictures). Generated at build time from the
// picture generator's train table (web/plate-texts.py).
#pragma once

namespace kv::page {

// The plate text of train `train` (1, 2, ...: the train's description
// number); nullptr for a train without one.
const char* PlateText(int train);

}  // namespace kv::page
