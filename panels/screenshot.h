#pragma once
// The desktop screenshot: the picture of the whole desktop (the X11 root
// window where the display server allows it, else the program's own back
// buffer) written as a JPEG of quality 75 into the program's "temp\" folder,
// and a chat line that says where it went. Only a file that was written
// completely is reported as saved; a failed write leaves no partial file.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"

class SceneObject;

// A captured picture as the capture gave it: rows top-down or bottom-up,
// each row `stride` bytes, 32 bits (blue, green, red, unused) or 16 bits
// (5-5-5) per pixel.
struct CaptureImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  size_t stride = 0;
  bool bottomUp = false;
  std::vector<uint8_t> bytes;
};

// "%s_%d_%d%d_%d.jpg": game code, user id, year, month x 100 + day,
// hour x 10000 + minute x 100 + second, no zero padding.
std::string ScreenshotFileName(const std::string& gameCode, int32_t userId, const plat::LocalTime& t);
// The program folder followed by "temp\".
std::string ScreenshotFolder();

// 32 and 16 bits per pixel become top-down red, green, blue rows of width x 3
// bytes; any other depth, or a buffer shorter than its rows, gives false.
bool ConvertCapture(const CaptureImage& image, std::vector<uint8_t>& rgb);

// Opens the file for the writer ("wb"); tests replace it to inject failures.
using JpegFileOpener = std::function<FILE*(const std::string& nativePath)>;
void SetJpegFileOpenerForTest(JpegFileOpener opener);

// Writes top-down RGB rows as a baseline JPEG. True only when every byte
// reached the file and it was closed without error; otherwise the partial
// file is removed and error says why (compressor errors return here instead
// of ending the process). path is a program path.
bool WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality,
                   std::string* error);

// The desktop (X11 root window) when it can be read.
bool CaptureDesktop(CaptureImage& out);
// The program's own picture: the presented back buffer of the scene's paint
// module.
bool CaptureOwnWindow(const SceneObject* anyObject, CaptureImage& out);

struct ScreenshotResult {
  bool written = false;
  std::string path;    // program path of the file
  std::string folder;  // program path of the folder
  std::string error;
};

// Captures (desktop, else fallback) and writes path; the quality is 75 for
// the side panel.
ScreenshotResult CaptureScreenToJpeg(const std::string& path, int quality,
                                     const std::function<bool(CaptureImage&)>& fallback);

// The chat line of a result: the saved line with a link to the folder, the
// folder as escaped plain text when it holds characters the link value
// cannot carry, or the failure line.
std::string ScreenshotChatLine(const ScreenshotResult& result);

// The side panel's screenshot button: file name from the game code, the own
// user id and the local time, the capture (desktop, else the program's own
// window through anyObject) and the file. The caller writes the chat line
// (ScreenshotChatLine).
ScreenshotResult TakeScreenshot(const SceneObject* anyObject, const std::string& gameCode, int32_t userId);
