// Checks a screenshot: the file is a PNG that decodes and shows more than
// one colour (a blank or failed frame is a single colour).
//   widgetdemo_pngcheck <file.png>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_codec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: widgetdemo_pngcheck <file.png>\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::optional<std::vector<uint8_t>> read = plat::ReadFileBytes(path);
  if (!read || read->empty()) {
    std::fprintf(stderr, "widgetdemo_pngcheck: %s is missing or empty\n", path.c_str());
    return 1;
  }
  const std::vector<uint8_t>& bytes = *read;
  plat::DecodedImage image;
  std::string error;
  if (!plat::DecodeImageBytes(bytes.data(), bytes.size(), plat::ImageFormat::kPng, image, error)) {
    std::fprintf(stderr, "widgetdemo_pngcheck: %s does not decode as PNG: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  // Colour of pixel i, alpha left out.
  auto colourAt = [&image](size_t i) {
    uint32_t p;
    std::memcpy(&p, &image.bgra[i * 4], 4);
    return p & 0x00FFFFFFu;
  };
  const size_t pixels = image.bgra.size() / 4;
  bool varied = false;
  for (size_t i = 1; i < pixels && !varied; ++i) varied = colourAt(i) != colourAt(0);
  if (!varied) {
    std::fprintf(stderr, "widgetdemo_pngcheck: %s (%ux%u) is a single colour\n", path.c_str(), image.width,
                 image.height);
    return 1;
  }
  std::printf("widgetdemo_pngcheck: %s is %ux%u with more than one colour\n", path.c_str(), image.width,
              image.height);
  return 0;
}
