/*
 * Encodes RGBA images into an MP4 through one FFmpeg pipeline held in Impl. create() opens the
 * encoder, output and colour converter; add() converts an image and sends it to the encoder;
 * drain() moves whatever packets are ready into the file. finish() flushes the encoder, writes the
 * trailer and renames the temporary file. It comes once, after the last add(), because a flushed
 * encoder takes no more frames.
 */
#include "platform/video/video_file.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace sg {

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct VideoFile::Impl {
  std::string path, temp;
  int width = 0, height = 0;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  bool finished = false;

  // Also runs on a half-built Impl when create() gives up: FFmpeg's free functions accept null.
  // The output is closed separately because avformat_free_context does not do it; after finish()
  // has closed it, pb is null and is skipped.
  ~Impl() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    // Comes after the close above, so the partial file is no longer open when it is deleted.
    if (!finished && !temp.empty()) std::remove(temp.c_str());
  }
};

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFile::~VideoFile() = default;

std::unique_ptr<VideoFile> VideoFile::create(const std::string& path, int width, int height, int fps,
                                             std::string& error) {
  // Needs at least one character before the extension, in lower case: "a.mp4" passes, ".mp4" and
  // "a.MP4" do not.
  if (path.size() < 5 || path.compare(path.size() - 4, 4, ".mp4") != 0) {
    error = path + ": a video is written as an .mp4 file";
    return nullptr;
  }
  // YUV 4:2:0 stores colour at half size in both directions, hence the even sides.
  if (width < 16 || height < 16 || width % 2 != 0 || height % 2 != 0 || fps < 1 || fps > 1000) {
    error = path + ": cannot make a video of " + std::to_string(width) + "x" + std::to_string(height) + " at " +
            std::to_string(fps) + " frames a second (even sizes of 16 and more)";
    return nullptr;
  }
  av_log_set_level(AV_LOG_ERROR);  // the encoder's own chatter stays out of the game's output
  auto im = std::make_unique<Impl>();
  im->path = path;
  im->temp = path + ".part";
  im->width = width;
  im->height = height;
  // The format is named outright, since the ".part" ending would not tell FFmpeg which one to use.
  int rc = avformat_alloc_output_context2(&im->format, nullptr, "mp4", nullptr);
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (rc < 0 || encoder == nullptr) {
    error = path + ": no MP4 video encoder in the FFmpeg libraries";
    return nullptr;
  }
  im->stream = avformat_new_stream(im->format, nullptr);
  im->codec = avcodec_alloc_context3(encoder);
  im->frame = av_frame_alloc();
  im->packet = av_packet_alloc();
  if (im->stream == nullptr || im->codec == nullptr || im->frame == nullptr || im->packet == nullptr) {
    error = path + ": out of memory for the video";
    return nullptr;
  }
  AVCodecContext* c = im->codec;
  c->width = width;
  c->height = height;
  // One tick is one frame, so a frame's timestamp is simply its index: at 30 fps, frame 45 shows
  // at 1.5 s.
  c->time_base = AVRational{1, fps};
  c->framerate = AVRational{fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // A key frame at least every two seconds keeps seeking quick.
  c->gop_size = fps * 2;
  c->bit_rate = 4000000;
  // MP4 keeps the codec's headers in the file header, not in the stream. The flag must be set
  // before the encoder opens, and the parameters copied after, when those headers exist.
  if (im->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (encoder->id == AV_CODEC_ID_H264) {
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "23", 0);
  }
  rc = avcodec_open2(c, encoder, nullptr);
  if (rc >= 0) rc = avcodec_parameters_from_context(im->stream->codecpar, c);
  // Only a request: avformat_write_header may choose another time base, which is why drain()
  // rescales.
  im->stream->time_base = c->time_base;
  if (rc >= 0) rc = avio_open(&im->format->pb, im->temp.c_str(), AVIO_FLAG_WRITE);
  if (rc >= 0) rc = avformat_write_header(im->format, nullptr);
  if (rc < 0) {
    error = path + ": cannot start the video (" + avError(rc) + ")";
    return nullptr;
  }
  // av_frame_get_buffer sizes its planes from these three fields, so they are set first.
  im->frame->format = c->pix_fmt;
  im->frame->width = width;
  im->frame->height = height;
  rc = av_frame_get_buffer(im->frame, 0);
  im->scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                             nullptr, nullptr);
  if (rc < 0 || im->scale == nullptr) {
    error = path + ": cannot start the video's frames";
    return nullptr;
  }
  std::unique_ptr<VideoFile> out(new VideoFile(std::move(im)));
  out->codec_ = encoder->name;
  return out;
}

bool VideoFile::add(const RgbaImage& image, std::string& error) {
  Impl& im = *impl_;
  // The byte count is checked too, because sws_scale reads height rows of width * 4 bytes whatever
  // the vector holds: 640x360 needs 921600.
  if (image.width != im.width || image.height != im.height ||
      image.pixels.size() != static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 4) {
    error = im.path + ": a frame of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " in a video of " + std::to_string(im.width) + "x" + std::to_string(im.height);
    return false;
  }
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // its own before it is overwritten.
  int rc = av_frame_make_writable(im.frame);
  if (rc < 0) {
    error = im.path + ": " + avError(rc);
    return false;
  }
  const uint8_t* source[1] = {image.pixels.data()};
  const int stride[1] = {im.width * 4};
  sws_scale(im.scale, source, stride, 0, im.height, im.frame->data, im.frame->linesize);
  im.frame->pts = frames_;
  rc = avcodec_send_frame(im.codec, im.frame);
  if (rc < 0) {
    error = im.path + ": cannot encode a frame (" + avError(rc) + ")";
    return false;
  }
  // Counts frames the encoder accepted, even if writing their packets then fails.
  ++frames_;
  return drain(error);
}

// One frame can yield no packet or several, as the encoder may hold frames back, so this loops
// until it has nothing ready.
bool VideoFile::drain(std::string& error) {
  Impl& im = *impl_;
  for (;;) {
    int rc = avcodec_receive_packet(im.codec, im.packet);
    // Wants more frames, or (flushing) has given everything.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      error = im.path + ": cannot encode a frame (" + avError(rc) + ")";
      return false;
    }
    // From frame ticks to the stream's: with a stream base of 1/15360 at 30 fps, frame 1 becomes
    // 512.
    av_packet_rescale_ts(im.packet, im.codec->time_base, im.stream->time_base);
    im.packet->stream_index = im.stream->index;
    // Takes over the packet's data and leaves it blank, ready for the next receive.
    rc = av_interleaved_write_frame(im.format, im.packet);
    if (rc < 0) {
      error = im.path + ": cannot write the video (" + avError(rc) + ")";
      return false;
    }
  }
}

bool VideoFile::finish(std::string& error) {
  Impl& im = *impl_;
  // A null frame starts the flush, after which drain() runs until end of stream.
  int rc = avcodec_send_frame(im.codec, nullptr);
  if (rc < 0 || !drain(error)) {
    if (error.empty()) error = im.path + ": cannot finish the video (" + avError(rc) + ")";
    return false;
  }
  rc = av_write_trailer(im.format);
  // Closing writes out buffered bytes, so a full disk can still show up here, before the rename.
  if (rc >= 0) rc = avio_closep(&im.format->pb);
  if (rc < 0) {
    error = im.path + ": cannot finish the video (" + avError(rc) + ")";
    return false;
  }
  if (std::rename(im.temp.c_str(), im.path.c_str()) != 0) {
    error = im.path + ": cannot move the finished video into place";
    return false;
  }
  im.finished = true;
  return true;
}

}  // namespace sg
