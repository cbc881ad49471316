#include "linux/RefreshRate.h"

namespace kv {

std::optional<RefreshRate> ModeRefreshRate(const XRRModeInfo& mode) {
  uint64_t pictures = mode.dotClock;
  uint64_t pixels = static_cast<uint64_t>(mode.hTotal) * mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) pixels *= 2;
  if (mode.modeFlags & RR_Interlace) pictures *= 2;  // a field is a picture
  if (pictures == 0 || pixels == 0) return std::nullopt;
  return MakeRefreshRate(pictures, pixels);
}

std::optional<RefreshRate> RefreshRateAt(Display* display, Window root, const Rect& area) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // XRRGetScreenResourcesCurrent (1.3) answers without probing the outputs,
  // which can take a noticeable time.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 103)
    return std::nullopt;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return std::nullopt;
  std::optional<RefreshRate> fastest;
  for (int c = 0; c < resources->ncrtc; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    const bool showsArea = crtc->mode != None && crtc->x < area.right && area.left < crtc->x + static_cast<int>(crtc->width) &&
                           crtc->y < area.bottom && area.top < crtc->y + static_cast<int>(crtc->height);
    for (int m = 0; showsArea && m < resources->nmode; ++m) {
      if (resources->modes[m].id != crtc->mode) continue;
      const std::optional<RefreshRate> rate = ModeRefreshRate(resources->modes[m]);
      if (rate && (!fastest || Faster(*rate, *fastest))) fastest = rate;
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return fastest;
}

}  // namespace kv
