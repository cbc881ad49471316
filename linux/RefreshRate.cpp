#include "linux/RefreshRate.h"

#include <algorithm>
#include <cmath>

namespace kv {

double ModeRefreshHz(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;  // a field is a picture
  if (mode.dotClock == 0 || mode.hTotal == 0 || lines <= 0) return 0;
  return static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
}

Micros FramePeriod(double hz) {
  return std::llround(1e6 / (hz > 0 ? hz : kFallbackRefreshHz));
}

double RefreshHzAt(Display* display, Window root, const Rect& area) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // XRRGetScreenResourcesCurrent (1.3) answers without probing the outputs,
  // which can take a noticeable time.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 103)
    return 0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return 0;
  double fastest = 0;
  for (int c = 0; c < resources->ncrtc; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    const bool showsArea = crtc->mode != None && crtc->x < area.right && area.left < crtc->x + static_cast<int>(crtc->width) &&
                           crtc->y < area.bottom && area.top < crtc->y + static_cast<int>(crtc->height);
    for (int m = 0; showsArea && m < resources->nmode; ++m)
      if (resources->modes[m].id == crtc->mode) fastest = std::max(fastest, ModeRefreshHz(resources->modes[m]));
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return fastest;
}

}  // namespace kv
