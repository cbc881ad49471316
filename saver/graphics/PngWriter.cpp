#include "saver/graphics/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace kv {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(data.size() + 4))));
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6) != Z_OK)
    throw std::runtime_error("PNG: deflate failed");
  out.resize(size);
  return out;
}

std::vector<uint8_t> Header(int width, int height, uint8_t depth, uint8_t colourType) {
  std::vector<uint8_t> d;
  PutU32(d, static_cast<uint32_t>(width));
  PutU32(d, static_cast<uint32_t>(height));
  d.insert(d.end(), {depth, colourType, 0, 0, 0});
  return d;
}

// Rows of area as filter type 0 (none) + 8-bit RGB.
std::vector<uint8_t> RgbRows(const Bitmap& b, const Rect& area) {
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<size_t>(area.Height()) * (1 + 3 * static_cast<size_t>(area.Width())));
  for (int y = area.top; y < area.bottom; ++y) {
    rows.push_back(0);
    const uint32_t* row = b.Row(y);
    for (int x = area.left; x < area.right; ++x) rows.insert(rows.end(), {RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x])});
  }
  return rows;
}

bool WritableIndexed(const Bitmap& b) {
  return !b.Palette().empty() && b.Palette().size() <= 256 &&
         b.Indices().size() == static_cast<size_t>(b.Width()) * b.Height();
}

// The smallest rectangle holding every pixel where a and b differ.
Rect ChangedArea(const Bitmap& a, const Bitmap& b) {
  Rect r{a.Width(), a.Height(), 0, 0};
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* ra = a.Row(y);
    const uint32_t* rb = b.Row(y);
    int x = 0;
    while (x < a.Width() && ra[x] == rb[x]) ++x;
    if (x == a.Width()) continue;
    int last = a.Width() - 1;
    while (ra[last] == rb[last]) --last;
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, last + 1);
    r.top = std::min(r.top, y);
    r.bottom = y + 1;
  }
  if (r.right <= r.left) return Rect{};
  return r;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
  if (bitmap.Empty()) throw std::invalid_argument("PNG: cannot write an empty bitmap");
  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  if (WritableIndexed(bitmap)) {
    const auto& palette = bitmap.Palette();
    const int depth = palette.size() <= 16 ? 4 : 8;
    AppendChunk(out, "IHDR", Header(bitmap.Width(), bitmap.Height(), static_cast<uint8_t>(depth), 3));
    std::vector<uint8_t> plte;
    for (Color c : palette) plte.insert(plte.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
    AppendChunk(out, "PLTE", plte);
    const size_t rowBytes = (static_cast<size_t>(bitmap.Width()) * depth + 7) / 8;
    std::vector<uint8_t> rows(bitmap.Height() * (rowBytes + 1), 0);
    const uint8_t* index = bitmap.Indices().data();
    for (int y = 0; y < bitmap.Height(); ++y) {
      uint8_t* row = rows.data() + y * (rowBytes + 1) + 1;
      for (int x = 0; x < bitmap.Width(); ++x, ++index) {
        if (depth == 8)
          row[x] = *index;
        else
          row[x / 2] |= static_cast<uint8_t>(*index << (x % 2 ? 0 : 4));
      }
    }
    AppendChunk(out, "IDAT", Deflate(rows));
  } else {
    AppendChunk(out, "IHDR", Header(bitmap.Width(), bitmap.Height(), 8, 2));
    AppendChunk(out, "IDAT", Deflate(RgbRows(bitmap, Rect{0, 0, bitmap.Width(), bitmap.Height()})));
  }
  AppendChunk(out, "IEND", {});
  return out;
}

void WritePng(const Bitmap& bitmap, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodePng(bitmap);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

ApngWriter::ApngWriter(const std::string& path, int width, int height, uint32_t loops)
    : out_(path, std::ios::binary | std::ios::trunc), path_(path), width_(width), height_(height), loops_(loops) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("APNG: empty frame size");
  if (!out_) throw std::runtime_error("cannot write " + path);
}

ApngWriter::~ApngWriter() {
  if (finished_ || (!havePending_ && frames_.empty())) return;
  try {
    Finish();
  } catch (...) {
    // A destructor must not throw; whoever needs to know calls Finish().
  }
}

void ApngWriter::WriteChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  AppendChunk(chunk, type, data);
  out_.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
}

void ApngWriter::AddFrame(const Bitmap& frame, uint32_t delayMs) {
  if (finished_) throw std::logic_error("APNG: frame after Finish");
  if (frame.Width() != width_ || frame.Height() != height_) throw std::invalid_argument("APNG: frame of another size");
  if (!havePending_ && frames_.empty()) {
    shown_ = frame;
    pendingArea_ = Rect{0, 0, width_, height_};
    pendingDelay_ = delayMs;
    havePending_ = true;
    return;
  }
  const Rect changed = ChangedArea(shown_, frame);
  // Delays are stored in 16 bits of milliseconds.
  if (changed.Width() == 0 && pendingDelay_ + static_cast<uint64_t>(delayMs) <= 0xFFFF) {
    pendingDelay_ += delayMs;
    return;
  }
  FlushPending();
  shown_ = frame;
  pendingArea_ = changed.Width() == 0 ? Rect{0, 0, 1, 1} : changed;
  pendingDelay_ = delayMs;
  havePending_ = true;
}

void ApngWriter::SetPoster(const Bitmap& poster) {
  if (finished_) throw std::logic_error("APNG: poster after Finish");
  if (poster.Width() != width_ || poster.Height() != height_) throw std::invalid_argument("APNG: poster of another size");
  poster_ = Deflate(RgbRows(poster, Rect{0, 0, width_, height_}));
}

void ApngWriter::FlushPending() {
  frames_.push_back({pendingArea_, pendingDelay_, Deflate(RgbRows(shown_, pendingArea_))});
  havePending_ = false;
}

void ApngWriter::Finish() {
  if (finished_) return;
  if (!havePending_ && frames_.empty()) throw std::logic_error("APNG: no frames");
  finished_ = true;
  if (havePending_) FlushPending();
  out_.write(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  WriteChunk("IHDR", Header(width_, height_, 8, 2));
  std::vector<uint8_t> actl;
  PutU32(actl, static_cast<uint32_t>(frames_.size()));
  PutU32(actl, loops_);
  WriteChunk("acTL", actl);
  // A poster comes before the first frame control, which keeps it out of
  // the animation.
  if (!poster_.empty()) WriteChunk("IDAT", poster_);
  uint32_t sequence = 0;
  for (const StoredFrame& f : frames_) {
    std::vector<uint8_t> fctl;
    PutU32(fctl, sequence++);
    PutU32(fctl, static_cast<uint32_t>(f.area.Width()));
    PutU32(fctl, static_cast<uint32_t>(f.area.Height()));
    PutU32(fctl, static_cast<uint32_t>(f.area.left));
    PutU32(fctl, static_cast<uint32_t>(f.area.top));
    PutU16(fctl, static_cast<uint16_t>(std::min<uint32_t>(f.delayMs, 0xFFFF)));
    PutU16(fctl, 1000);
    fctl.push_back(0);  // dispose: leave the frame as it is
    fctl.push_back(0);  // blend: replace the area
    WriteChunk("fcTL", fctl);
    if (&f == &frames_.front() && poster_.empty()) {
      WriteChunk("IDAT", f.data);  // the first frame is also the still image
    } else {
      std::vector<uint8_t> fdat;
      PutU32(fdat, sequence++);
      fdat.insert(fdat.end(), f.data.begin(), f.data.end());
      WriteChunk("fdAT", fdat);
    }
  }
  WriteChunk("IEND", {});
  out_.close();
  if (!out_) throw std::runtime_error("cannot write " + path_);
}

}  // namespace kv
