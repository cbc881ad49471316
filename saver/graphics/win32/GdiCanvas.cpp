#include "saver/graphics/win32/GdiCanvas.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "common/win32/Gdi.h"

namespace kv {
namespace {

std::atomic<int> g_objectsAlive{0};

template <typename T>
T Counted(T object) {
  if (!object) throw std::runtime_error("GDI object could not be created");
  ++g_objectsAlive;
  return object;
}

void DeleteCounted(HGDIOBJ object) {
  if (object && DeleteObject(object)) --g_objectsAlive;
}

bool ScreenIsPaletteDevice() {
  const ScopedWindowDc screen(nullptr);
  return (GetDeviceCaps(screen.get(), RASTERCAPS) & RC_PALETTE) != 0;
}

RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

COLORREF ToColorRef(Color c) {
  const COLORREF rgb = RGB(RedOf(c), GreenOf(c), BlueOf(c));
  return (c >> 24) == 0x02 ? (0x02000000u | rgb) : rgb;
}

int GdiObjectsAlive() { return g_objectsAlive.load(); }

void InstallPaletteDeviceProbe() { SetPaletteDeviceProbe(&ScreenIsPaletteDevice); }

// The DC to draw on: the attached one, or the window's own for this call.
class GdiCanvas::DcScope {
 public:
  explicit DcScope(GdiCanvas& canvas) : canvas_(canvas) {
    if (canvas_.dc_) {
      dc_ = canvas_.dc_;
    } else {
      dc_ = GetDC(canvas_.window_);
      if (!dc_) throw std::runtime_error("no device context for the window");
      canvas_.Attach(dc_);
      borrowed_ = true;
    }
  }
  ~DcScope() {
    if (borrowed_) {
      canvas_.Detach();
      ReleaseDC(canvas_.window_, dc_);
    }
  }
  DcScope(const DcScope&) = delete;
  DcScope& operator=(const DcScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  GdiCanvas& canvas_;
  HDC dc_ = nullptr;
  bool borrowed_ = false;
};

GdiCanvas::GdiCanvas(HWND window) : window_(window) {}

GdiCanvas::~GdiCanvas() {
  if (dc_) Detach();
  DeleteCounted(pen_);
  DeleteCounted(brush_);
  for (auto& entry : palettes_) DeleteCounted(entry.second);
}

void GdiCanvas::Attach(HDC dc) {
  if (dc_) Detach();
  dc_ = dc;
  dcOriginalPalette_ = nullptr;
  if (selected_) ApplyPalette(dc_);
}

void GdiCanvas::Detach() {
  if (!dc_) return;
  // Our palette must not stay selected in a DC we no longer control: it could
  // not be deleted safely afterwards.
  if (dcOriginalPalette_) SelectPalette(dc_, dcOriginalPalette_, TRUE);
  dcOriginalPalette_ = nullptr;
  dc_ = nullptr;
}

Rect GdiCanvas::ClipRect() const {
  RECT rc = {};
  if (window_) GetClientRect(window_, &rc);
  return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

void GdiCanvas::CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) {
  if (w <= 0 || h <= 0) return;
  DcScope scope(*this);
  // The part of the request that lies inside src; the rest is black.
  const int left = std::max(sx, 0), top = std::max(sy, 0);
  const int right = std::min(sx + w, src.Width()), bottom = std::min(sy + h, src.Height());
  if (left > sx || top > sy || right < sx + w || bottom < sy + h) {
    RECT all = {dx, dy, dx + w, dy + h};
    ::FillRect(scope.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  if (right <= left || bottom <= top) return;
  const int rows = bottom - top;
  // A DIB of exactly the rows needed, so that the source row is never
  // subject to the bottom-up/top-down reading of ySrc.
  BITMAPINFO info = TopDownDib32(src.Width(), rows);
  SetDIBitsToDevice(scope.dc(), dx + (left - sx), dy + (top - sy), right - left, rows, left, 0, 0, rows, src.Row(top),
                    &info, DIB_RGB_COLORS);
}

void GdiCanvas::StretchBitmap(const Rect& dest, const Bitmap& src) {
  if (dest.Width() <= 0 || dest.Height() <= 0 || src.Empty()) return;
  DcScope scope(*this);
  BITMAPINFO info = TopDownDib32(src.Width(), src.Height());
  const int oldMode = SetStretchBltMode(scope.dc(), COLORONCOLOR);
  StretchDIBits(scope.dc(), dest.left, dest.top, dest.Width(), dest.Height(), 0, 0, src.Width(), src.Height(),
                src.Row(0), &info, DIB_RGB_COLORS, SRCCOPY);
  if (oldMode) SetStretchBltMode(scope.dc(), oldMode);
}

Rect GdiCanvas::ScrollHorizontally(const Rect& r, int dx) {
  if (dx == 0 || r.Width() <= 0 || r.Height() <= 0) return Rect{};
  DcScope scope(*this);
  const RECT rc = ToRECT(r);
  ScrollDC(scope.dc(), dx, 0, &rc, &rc, nullptr, nullptr);
  // What the move wrote: all but the uncovered columns.
  if (r.Width() <= std::abs(dx)) return Rect{};
  return dx > 0 ? Rect{r.left + dx, r.top, r.right, r.bottom} : Rect{r.left, r.top, r.right + dx, r.bottom};
}

void GdiCanvas::MoveHorizontally(const Rect& r, int dx) { ScrollHorizontally(r, dx); }

void GdiCanvas::FillRect(const Rect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  DcScope scope(*this);
  const RECT rc = ToRECT(r);
  ::FillRect(scope.dc(), &rc, Brush());
}

void GdiCanvas::Rectangle(const Rect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  DcScope scope(*this);
  const SelectedObject pen(scope.dc(), Pen());
  const SelectedObject brush(scope.dc(), Brush());
  ::Rectangle(scope.dc(), r.left, r.top, r.right, r.bottom);
}

void GdiCanvas::SetPixel(int x, int y, Color c) {
  DcScope scope(*this);
  SetPixelV(scope.dc(), x, y, ToColorRef(c));
}

void GdiCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void GdiCanvas::LineTo(int x, int y) {
  DcScope scope(*this);
  {
    const SelectedObject pen(scope.dc(), Pen());
    MoveToEx(scope.dc(), penX_, penY_, nullptr);
    ::LineTo(scope.dc(), x, y);
  }
  penX_ = x;
  penY_ = y;
}

void GdiCanvas::SetPenColor(Color c) {
  if (c == penColor_) return;
  penColor_ = c;
  DeleteCounted(pen_);  // never selected outside the call that used it
  pen_ = nullptr;
}

void GdiCanvas::SetBrushColor(Color c) {
  if (c == brushColor_) return;
  brushColor_ = c;
  DeleteCounted(brush_);
  brush_ = nullptr;
}

HPEN GdiCanvas::Pen() {
  if (!pen_) pen_ = Counted(CreatePen(PS_SOLID, 1, ToColorRef(penColor_)));
  return pen_;
}

HBRUSH GdiCanvas::Brush() {
  if (!brush_) brush_ = Counted(CreateSolidBrush(ToColorRef(brushColor_)));
  return brush_;
}

HPALETTE GdiCanvas::PaletteFor(const Bitmap& picture, HDC dc) {
  std::vector<Color> key(picture.Palette().begin(), picture.Palette().end());
  if (key.size() > 256) key.resize(256);
  for (Color& c : key) c = ColorOnly(c);
  auto found = palettes_.find(key);
  if (found != palettes_.end()) return found->second;
  HPALETTE palette = nullptr;
  if (key.empty()) {
    palette = Counted(CreateHalftonePalette(dc));
  } else {
    // LOGPALETTE declares one entry; the others follow it in memory.
    std::vector<uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * key.size());
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(key.size());
    for (size_t i = 0; i < key.size(); ++i)
      log->palPalEntry[i] = PALETTEENTRY{RedOf(key[i]), GreenOf(key[i]), BlueOf(key[i]), 0};
    palette = Counted(CreatePalette(log));
  }
  palettes_.emplace(std::move(key), palette);
  return palette;
}

void GdiCanvas::ApplyPalette(HDC dc) {
  HPALETTE target = selected_;
  if (!target) {
    if (!dcOriginalPalette_) return;  // the DC still has its own
    target = dcOriginalPalette_;
  }
  HPALETTE before = SelectPalette(dc, target, TRUE);
  if (!dcOriginalPalette_) dcOriginalPalette_ = before;
  RealizePalette(dc);
  if (!selected_) dcOriginalPalette_ = nullptr;  // back to the DC's own: nothing to undo
}

PaletteToken GdiCanvas::SelectBackgroundPalette(const Bitmap& picture) {
  const PaletteToken previous = reinterpret_cast<PaletteToken>(selected_);
  if (dc_) {
    selected_ = PaletteFor(picture, dc_);
    ApplyPalette(dc_);
  } else {
    const ScopedWindowDc screen(nullptr);
    selected_ = PaletteFor(picture, screen.get());
  }
  return previous;
}

void GdiCanvas::RestoreBackgroundPalette(PaletteToken previous) {
  HPALETTE palette = reinterpret_cast<HPALETTE>(previous);
  if (palette) {
    const bool ours = std::any_of(palettes_.begin(), palettes_.end(), [&](const auto& e) { return e.second == palette; });
    if (!ours) throw std::invalid_argument("palette token of another canvas");
  }
  selected_ = palette;
  if (dc_) ApplyPalette(dc_);
}

}  // namespace kv
