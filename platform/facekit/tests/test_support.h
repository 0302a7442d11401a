#pragma once
// Shared pieces of the skin tests: the one application object, a temporary
// folder, and a small skin written into it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QImage>

#include "platform/win/paths.h"

namespace facekit_test {

// Never destroyed: Qt's test input devices are torn down at exit after a
// static application object would be, and crash on it.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "facekit_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The built skin in the program folder (build/bin/skin; the tests run from
// build/tests).
inline std::filesystem::path SkinFolder() {
  const char* bin = std::getenv("DVR_TEST_BIN");
  if (bin && *bin) return std::filesystem::path(bin) / "skin";
  return win::ProgramFolder().parent_path() / "bin" / "skin";
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "facekit-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// A 100 x 50 bitmap: red left half (0..49), blue right half, a green square
// at 0,40-10,50.
inline QImage TestBitmap() {
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < 50; ++y)
    for (int x = 50; x < 100; ++x) image.setPixelColor(x, y, Qt::blue);
  for (int y = 40; y < 50; ++y)
    for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, Qt::green);
  return image;
}

// Item 1: a background (normal image red); item 2: a button at 10,10-30,20
// with a red normal and a blue pressed image; item 3: a font, colours and
// left alignment; item 4: an image reaching outside the bitmap.
inline const char* kTestSkin = R"(
[Skin]
Bitmap=test.bmp
[Item1]
Rect=0,0,40,30
Image2=0,0,40,30
Image5=0,0,40,30
[item2]
RECT = 10,10,30,20
Image2=0,0,20,10
Image1=60,0,80,10
[Item3]
Rect=0,0,100,20
Font=DejaVu Sans,14,700
Colors=#00FF00,#102030
Align=left
[Item4]
Image2=90,40,120,60
[Item5]
Rect=1,2,3
Font=,12
Colors=#12345
[ItemX]
Rect=0,0,1,1
[Text]
1=First
2=Two\nlines
3=\s padded \s
[Message]
78=Administrator needed
)";

inline std::filesystem::path WriteTestSkin(const TempDir& dir) {
  TestBitmap().save(QString::fromStdString((dir.path() / "test.bmp").string()), "BMP");
  return dir.Write("test.ini", kTestSkin);
}

}  // namespace facekit_test
