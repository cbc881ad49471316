// Decoding the whole picture set with our decoder and with libpng, on the
// same bytes in the same run. Both produce 32-bit pixels with the palette
// gamma-corrected for a display gamma of 2.2; ours also keeps the indices.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "saver/graphics/Pictures.h"
#include "saver/graphics/PngDecoder.h"

namespace {

struct Stored {
  int number;
  const uint8_t* data;
  size_t size;
};

const std::vector<Stored>& PictureSet() {
  static const std::vector<Stored> set = [] {
    std::vector<Stored> all;
    for (int n = 1; n <= 0xFFFF; ++n) {
      const uint8_t* data;
      size_t size;
      if (kv::FindPictureData(n, &data, &size)) all.push_back({n, data, size});
    }
    return all;
  }();
  return set;
}

struct Reader {
  const uint8_t* next;
  size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > r->left) png_error(png, "truncated");
  std::memcpy(out, r->next, count);
  r->next += count;
  r->left -= count;
}

// libpng to 32-bit pixels in our layout (0x00RRGGBB in memory order B, G, R, 0).
void DecodeWithLibpng(const Stored& s, std::vector<uint32_t>& pixels, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("libpng failed");
  }
  Reader reader{s.data, s.size};
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  double fileGamma = 0;
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, kv::kDisplayGamma, fileGamma);
  png_set_palette_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  pixels.resize(static_cast<size_t>(width) * height);
  rows.resize(height);
  for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

void BM_DecodeSet_Ours(benchmark::State& state) {
  const auto& set = PictureSet();
  if (set.empty()) {
    state.SkipWithError("no pictures linked in");
    return;
  }
  size_t bytes = 0;
  for (const Stored& s : set) bytes += s.size;
  for (auto _ : state) {
    for (const Stored& s : set) {
      const kv::Bitmap b = kv::DecodePng(s.data, s.size);
      benchmark::DoNotOptimize(b.Pixels().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["pictures"] = static_cast<double>(set.size());
}
BENCHMARK(BM_DecodeSet_Ours)->Unit(benchmark::kMillisecond);

void BM_DecodeSet_Libpng(benchmark::State& state) {
  const auto& set = PictureSet();
  if (set.empty()) {
    state.SkipWithError("no pictures linked in");
    return;
  }
  // Both decoders must agree before their times mean anything: colours may
  // differ by one step per channel from gamma rounding, nothing more.
  int64_t disagreeing = 0;
  for (const Stored& s : set) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    DecodeWithLibpng(s, pixels, w, h);
    const kv::Bitmap ours = kv::DecodePng(s.data, s.size);
    if (w != ours.Width() || h != ours.Height()) {
      state.SkipWithError("libpng and our decoder disagree on a picture's size");
      return;
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t a = pixels[i] & 0xFFFFFF, b = ours.Pixels()[i];
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) {
          ++disagreeing;
          break;
        }
    }
  }
  state.counters["pixels_disagreeing"] = static_cast<double>(disagreeing);
  size_t bytes = 0;
  for (const Stored& s : set) bytes += s.size;
  for (auto _ : state) {
    for (const Stored& s : set) {
      // A fresh image per picture, as our decoder returns a new bitmap.
      std::vector<uint32_t> pixels;
      int w, h;
      DecodeWithLibpng(s, pixels, w, h);
      benchmark::DoNotOptimize(pixels.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DecodeSet_Libpng)->Unit(benchmark::kMillisecond);

}  // namespace
