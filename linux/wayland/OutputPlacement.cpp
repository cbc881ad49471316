#include "linux/wayland/OutputPlacement.h"

#include <algorithm>

namespace kv {

namespace {

// One axis of the desktop: the logical edges of every output and, for each
// stretch between two neighbouring edges, its length in device pixels.
class Axis {
 public:
  // `spans` are the outputs' [begin, end) on this axis with their scales.
  struct Span {
    int32_t begin, end, scale120;
  };
  explicit Axis(const std::vector<Span>& spans) {
    for (const Span& s : spans) {
      edges_.push_back(s.begin);
      edges_.push_back(s.end);
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    device_.assign(edges_.size(), 0);
    for (size_t i = 1; i < edges_.size(); ++i) {
      int32_t densest = kScaleUnit;
      for (const Span& s : spans)
        if (s.begin < edges_[i] && s.end > edges_[i - 1]) densest = std::max(densest, s.scale120);
      device_[i] = device_[i - 1] + DeviceLength(edges_[i] - edges_[i - 1], densest);
    }
    // The desktop keeps the logical origin where it was: an output at
    // logical (0, 0) starts at device (0, 0).
    const auto zero = std::lower_bound(edges_.begin(), edges_.end(), 0);
    if (zero != edges_.end() && *zero == 0) {
      const int32_t shift = device_[static_cast<size_t>(zero - edges_.begin())];
      for (int32_t& d : device_) d -= shift;
    }
  }
  int32_t DeviceAt(int32_t edge) const {
    return device_[static_cast<size_t>(std::lower_bound(edges_.begin(), edges_.end(), edge) - edges_.begin())];
  }

 private:
  std::vector<int32_t> edges_;
  std::vector<int32_t> device_;
};

}  // namespace

int32_t DeviceLength(int32_t logicalSize, int32_t scale120) {
  if (logicalSize <= 0) return 1;
  const int64_t scaled = (static_cast<int64_t>(logicalSize) * std::max(1, scale120) + kScaleUnit / 2) / kScaleUnit;
  return static_cast<int32_t>(std::max<int64_t>(1, scaled));
}

std::vector<MonitorArea> DevicePixelDesktop(const std::vector<OutputPlace>& outputs) {
  std::vector<Axis::Span> xs, ys;
  for (const OutputPlace& o : outputs) {
    xs.push_back({o.logical.left, o.logical.right, o.scale120});
    ys.push_back({o.logical.top, o.logical.bottom, o.scale120});
  }
  const Axis xAxis(xs), yAxis(ys);
  std::vector<MonitorArea> monitors;
  for (const OutputPlace& o : outputs) {
    const int32_t left = xAxis.DeviceAt(o.logical.left), top = yAxis.DeviceAt(o.logical.top);
    // Its own device size, never beyond its stretch (a rounding of a
    // fractional scale could otherwise reach a pixel into a neighbour).
    const int32_t width = std::min(DeviceLength(o.logical.Width(), o.scale120), xAxis.DeviceAt(o.logical.right) - left);
    const int32_t height =
        std::min(DeviceLength(o.logical.Height(), o.scale120), yAxis.DeviceAt(o.logical.bottom) - top);
    monitors.push_back({Rect{left, top, left + width, top + height}, false});
  }
  size_t main = 0;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Rect& r = outputs[i].logical;
    if (r.left <= 0 && r.top <= 0 && r.right > 0 && r.bottom > 0) {
      main = i;
      break;
    }
  }
  if (!monitors.empty()) monitors[main].primary = true;
  return monitors;
}

}  // namespace kv
