// Replays as videos: what the video file holds, read back through the FFmpeg libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/prefs/prefs_test_support.h"
#include "platform/video/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// An empty error means a video stream was found and the other fields were read from it. On failure
// the numbers stay at zero, so callers check error first.
struct Probe {
  int width = 0, height = 0;
  long long frames = 0;
  double fps = 0;
  std::string error;
};

// Decodes every frame of `path`.
Probe probe(const std::string& path) {
  Probe p;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    p.error = "cannot open";
    return p;
  }
  // Some containers give full stream details only after a few packets have been read, so this
  // comes before the stream is chosen.
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index >= 0) {
    AVStream* st = format->streams[index];
    const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(dec);
    avcodec_parameters_to_context(c, st->codecpar);
    avcodec_open2(c, dec, nullptr);
    p.width = c->width;
    p.height = c->height;
    p.fps = av_q2d(st->r_frame_rate);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, pkt) >= 0) {
      // Packets of other streams are skipped. One packet may give no frame yet or several, so the
      // inner loop takes frames until the decoder has none ready.
      if (pkt->stream_index == index && avcodec_send_packet(c, pkt) >= 0)
        while (avcodec_receive_frame(c, frame) >= 0) ++p.frames;
      av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended, and it then hands over the frames
    // it was holding back for reordering. Without this drain the count could fall short.
    avcodec_send_packet(c, nullptr);
    while (avcodec_receive_frame(c, frame) >= 0) ++p.frames;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
  } else {
    p.error = "no video stream";
  }
  avformat_close_input(&format);
  return p;
}

TEST(VideoFile, HoldsEveryFrameAtItsSizeAndRate) {
  sg::test::TempDir dir;
  const std::string path = dir.file("run.mp4");
  std::string error;
  auto video = sg::VideoFile::create(path, 64, 48, 30, error);
  ASSERT_TRUE(video) << error;
  sg::RgbaImage frame{64, 48, std::vector<uint8_t>(64 * 48 * 4, 0)};
  for (int k = 0; k < 45; ++k) {
    // The cast wraps at 256: byte 40 of frame 0 is 280, stored as 24. The k * 5 term makes each
    // picture differ from the one before.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(i * 7 + k * 5);
    ASSERT_TRUE(video->add(frame, error)) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a video appears only when finished";
  ASSERT_TRUE(video->finish(error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  const Probe p = probe(path);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_EQ(p.width, 64);
  EXPECT_EQ(p.height, 48);
  EXPECT_EQ(p.frames, 45);
  EXPECT_NEAR(p.fps, 30.0, 0.01);
}

TEST(VideoFile, RefusesWhatItCannotWrite) {
  sg::test::TempDir dir;
  std::string error;
  // Each refused call changes one argument of a call that succeeds further down, so the message
  // can be tied to that argument.
  EXPECT_FALSE(sg::VideoFile::create(dir.file("run.avi"), 64, 48, 30, error));
  EXPECT_NE(error.find("an .mp4 file"), std::string::npos) << error;
  EXPECT_FALSE(sg::VideoFile::create(dir.file("run.mp4"), 63, 48, 30, error));
  EXPECT_NE(error.find("even sizes"), std::string::npos) << error;
  EXPECT_FALSE(sg::VideoFile::create(dir.file("none/run.mp4"), 64, 48, 30, error));
  EXPECT_NE(error.find("cannot start the video"), std::string::npos) << error;
  auto video = sg::VideoFile::create(dir.file("run.mp4"), 64, 48, 30, error);
  ASSERT_TRUE(video) << error;
  const sg::RgbaImage wrong{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
  EXPECT_FALSE(video->add(wrong, error));
  video.reset();  // dropped unfinished: no file, no leftover
  // The refused calls above aimed at this directory too, so this also shows that they left nothing
  // behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
