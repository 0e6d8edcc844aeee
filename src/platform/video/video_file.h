#pragma once
// A video file written frame by frame: H.264 in MP4 through the FFmpeg libraries (MPEG-4 Part 2
// where the libraries have no H.264 encoder). Only the replay command of app/ uses it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/png_file.h"

namespace sg {

class VideoFile {
 public:
  // Starts `path` (an .mp4 file) for frames of width x height (even numbers) at `fps` frames a
  // second. The file is written under path + ".part" and appears at `path` only when finished,
  // so a failed or killed export leaves no half video. nullptr with one line in `error`.
  static std::unique_ptr<VideoFile> create(const std::string& path, int width, int height, int fps, std::string& error);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Adds one frame, top row first, of the size the file was made for.
  bool add(const RgbaImage& frame, std::string& error);
  // Writes what the encoder still holds and moves the file into place.
  bool finish(std::string& error);
  std::int64_t frames() const { return frames_; }
  const std::string& codecName() const { return codec_; }

 private:
  struct Impl;
  explicit VideoFile(std::unique_ptr<Impl> impl);
  bool drain(std::string& error);

  std::unique_ptr<Impl> impl_;
  std::int64_t frames_ = 0;
  std::string codec_;
};

}  // namespace sg
