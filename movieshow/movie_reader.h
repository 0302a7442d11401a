#pragma once
// The pictures of a video file, one after another, as RGB images with their
// times: libavformat reads the file, libavcodec decodes its first picture
// stream.

#include <QImage>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace movieshow {

class MovieReader {
 public:
  ~MovieReader();
  // Null when the file cannot be read or has no picture stream.
  static std::unique_ptr<MovieReader> Open(const std::string& path);

  // The next picture; false at the end of the file.
  bool Next(QImage& picture, double& seconds);

 private:
  MovieReader() = default;
  bool Receive(QImage& picture, double& seconds);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  bool draining_ = false;
};

}  // namespace movieshow
