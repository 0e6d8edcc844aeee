/*
 * Saves RGBA pictures as PNG files and loads them back, both through libpng's simplified png_image
 * API. Writing goes to a temporary file beside the target, is flushed and closed with each step
 * checked, and is renamed over the target only when every step succeeded. Reading fills a local
 * picture and hands it to the caller only on success, so a failed read leaves the caller's image
 * as it was.
 */
#include "platform/render/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace sg {

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng's simplified writer: it keeps its own error jump inside libpng, so no C++ frame here
// is jumped over (wasm's exceptions cannot share a function with setjmp either).
bool writeTo(FILE* f, const RgbaImage& image, std::string& error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.width);
  img.height = static_cast<png_uint_32>(image.height);
  img.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_stdio(&img, f, 0, image.pixels.data(), 0, nullptr)) {
    error = img.message[0] ? img.message : "the picture could not be encoded";
    png_image_free(&img);
    return false;
  }
  return true;
}
}  // namespace

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
  // Needs exactly four bytes a pixel: 2x3 takes 24. The cast makes the product size_t before it
  // can overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no picture to write";
    return false;
  }
  const std::string temp = path + ".part";
  File f(std::fopen(temp.c_str(), "wb"));
  if (!f) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = writeTo(f.get(), image, error);
  if (ok && (std::fflush(f.get()) != 0 || std::ferror(f.get()))) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    ok = false;
  }
  // release() hands the FILE over so the deleter cannot close it a second time; closing can also
  // report a late write error.
  if (std::fclose(f.release()) != 0 && ok) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot move the picture to " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool readPng(const std::string& path, RgbaImage& image, std::string& error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    error = path + ": " + img.message;
    return false;
  }
  // Set between the two libpng calls: it asks for conversion to RGBA and fixes PNG_IMAGE_SIZE at
  // width * height * 4.
  img.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    error = path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  image = std::move(out);
  return true;
}

}  // namespace sg
