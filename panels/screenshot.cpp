/*
 * Takes a picture of the screen, writes it as a JPEG file and words the chat line that reports the
 * result. TakeScreenshot drives the path: CaptureDesktop reads the X11 root window,
 * CaptureOwnWindow steps in if that fails, ConvertCapture turns either picture into packed RGB
 * rows, and WriteJpegFile compresses them. CaptureImage is the common form between the capture and
 * conversion steps, so a new source has to fill in its stride, depth and row order correctly.
 * Failures travel back in ScreenshotResult, which ScreenshotChatLine reads.
 */
#include "panels/screenshot.h"

#include <dlfcn.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <mutex>

#include "engine/core/engine_utils.h"
#include "engine/core/scene_object.h"
#include "engine/media/paint_module.h"
#include "engine/widgets/markup_escape.h"
#include "frame/platform_helpers.h"
#include "platform/ini.h"
#include "platform/text.h"

// Xlib's types only; the library itself is opened at run time, so the
// program runs where no X11 display exists.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Guards the opener below. It is held while the opener runs, so an opener must not call
// SetJpegFileOpenerForTest itself.
std::mutex& OpenerLock() {
  static std::mutex m;
  return m;
}
// While no opener is set, WriteJpegFile uses fopen.
JpegFileOpener& Opener() {
  static JpegFileOpener opener;
  return opener;
}

// pub has to stay the first member: libjpeg knows just a pointer to it, and JpegErrorExit casts
// that pointer back to the whole struct.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, and its default ends the process. The text is
// formatted before the jump, while the error's details are still at hand, and CompressTo goes on
// at its setjmp.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->back, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
extern "C" void JpegQuietOutput(j_common_ptr) {}

// The compression itself, kept free of objects with destructors because the
// compressor's errors return here through longjmp.
bool CompressTo(FILE* file, const uint8_t* rgb, int width, int height, int quality, char* message,
                size_t messageSize) {
  jpeg_compress_struct cinfo;
  JpegErrorManager jerr;
  // Zeroed so that jpeg_destroy_compress finds a null memory manager, and does nothing, if
  // creating the compressor already fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = JpegErrorExit;
  jerr.pub.output_message = JpegQuietOutput;
  jerr.message[0] = 0;
  // Must be armed before jpeg_create_compress, the first call that can end in JpegErrorExit.
  // setjmp returns 0 now and 1 after an error.
  if (setjmp(jerr.back)) {
    std::snprintf(message, messageSize, "%s", jerr.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // The rows come from libjpeg's image pool, so neither the normal end nor the error path has to
  // free them. The pixels are copied because the library takes non-const row pointers.
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width) * 3, static_cast<JDIMENSION>(height));
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) std::memcpy(rows[y], rgb + static_cast<size_t>(y) * rowBytes, rowBytes);
  // jpeg_write_scanlines returns how many rows it took, which may be fewer than offered, so the
  // loop continues from there.
  JDIMENSION done = 0;
  while (done < cinfo.image_height) done += jpeg_write_scanlines(&cinfo, rows + done, cinfo.image_height - done);
  // Writes out the remaining data but leaves the file open; closing it is the caller's task.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Widens a 5 bit colour part to 8 bits: 1 gives 16, 16 gives 136 and 30 gives 248. The two ends
// are special cases: by the formula 0 would give 8, so black would turn grey, and 31 would give
// 256, which wraps to 0 in a byte.
uint8_t Expand5(uint32_t v) {
  if (v == 0) return 0;
  if (v >= 31) return 255;
  return static_cast<uint8_t>(8 * v + 8);
}

// A folder path the link value can carry: its list separators, the tag's end
// and the markup's own characters would cut or change the link.
bool LinkSafe(const std::string& text) { return text.find_first_of(",;<>#\r\n") == std::string::npos; }

}  // namespace

// Date and time are packed as plain numbers without leading zeros: month 3, day 5 follows the year
// as 305, and 9:08:07 becomes 90807.
std::string ScreenshotFileName(const std::string& gameCode, int32_t userId, const plat::LocalTime& t) {
  return plat::FormatText("%s_%d_%d%d_%d", gameCode.c_str(), static_cast<int>(userId), t.year,
                          t.month * 100 + t.day, t.hour * 10000 + t.minute * 100 + t.second) +
         ".jpg";
}

std::string ScreenshotFolder() { return GetExeDir() + "temp/"; }

// Gives top-down rows of 3 bytes a pixel with no padding, the form WriteJpegFile expects. When it
// returns false, rgb is empty.
bool ConvertCapture(const CaptureImage& image, std::vector<uint8_t>& rgb) {
  rgb.clear();
  if (image.width <= 0 || image.height <= 0) return false;
  if (image.bitsPerPixel != 32 && image.bitsPerPixel != 16) return false;
  const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  const size_t need = image.bitsPerPixel / 8 * w;
  // need is above 0, so a stride that passes the first test can be divided by. Dividing the byte
  // count, instead of multiplying stride by h, keeps a huge size from overflowing and slipping
  // through.
  if (image.stride < need || image.bytes.size() / image.stride < h) return false;
  rgb.resize(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = image.bytes.data() + y * image.stride;
    // A bottom-up picture is turned over here: with 4 rows, source row 0 goes to row 3. The source
    // advances by stride, which skips padding at the row ends.
    uint8_t* dst = rgb.data() + (image.bottomUp ? h - 1 - y : y) * w * 3;
    for (size_t x = 0; x < w; ++x, dst += 3) {
      if (image.bitsPerPixel == 32) {
        const uint8_t* p = src + x * 4;
        // The source holds blue, green, red; the fourth byte is ignored.
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
      } else {
        // Read low byte first as 5 bits each of red, green and blue, with the top bit ignored:
        // 0x7C00 becomes 255, 0, 0.
        const uint32_t p = static_cast<uint32_t>(src[x * 2]) | static_cast<uint32_t>(src[x * 2 + 1]) << 8;
        dst[0] = Expand5((p >> 10) & 31);
        dst[1] = Expand5((p >> 5) & 31);
        dst[2] = Expand5(p & 31);
      }
    }
  }
  return true;
}

void SetJpegFileOpenerForTest(JpegFileOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerLock());
  Opener() = std::move(opener);
}

// Returns true once the data is compressed, flushed and the file closed without an error. error
// may be null; otherwise it is cleared first and holds the reason after a failure.
bool WriteJpegFile(const std::string& path, const uint8_t* rgb, int width, int height, int quality,
                   std::string* error) {
  std::string ignored;
  std::string& why = error ? *error : ignored;
  why.clear();
  if (!rgb || width <= 0 || height <= 0) {
    why = "no picture";
    return false;
  }
  const std::string native = plat::ResolveProgramPath(path);
  FILE* file = nullptr;
  {
    std::lock_guard<std::mutex> lock(OpenerLock());
    file = Opener() ? Opener()(native) : std::fopen(native.c_str(), "wb");
  }
  if (!file) {
    why = plat::FormatText("JpegFile :\nCan't open %s\n", path.c_str());
    plat::Diagnostic("screenshot: cannot open %s", native.c_str());
    return false;
  }
  char message[JMSG_LENGTH_MAX] = {0};
  bool ok = CompressTo(file, rgb, width, height, quality, message, sizeof message);
  // Buffered data may fail to reach the disk only now, for example when it is full, so a finished
  // compression is not yet a written file.
  if (ok && std::fflush(file) != 0) {
    ok = false;
    std::snprintf(message, sizeof message, "%s", std::strerror(errno));
  }
  if (ok && std::ferror(file)) {
    ok = false;
    std::snprintf(message, sizeof message, "write error");
  }
  // fclose stands first in the condition so that it runs after a failure too. An earlier error
  // keeps its own message, since this one is stored only while ok holds.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    std::snprintf(message, sizeof message, "%s", std::strerror(errno));
  }
  if (!ok) {
    // Comes after the close, so that no half-written picture is left behind under a valid name.
    std::remove(native.c_str());
    why = message[0] ? message : "write failed";
    plat::Diagnostic("screenshot: writing %s failed (%s); the partial file is removed", native.c_str(),
                     why.c_str());
  }
  return ok;
}

namespace {

// Holds the library handle and the entry points taken from it. The pointers are valid as long as
// this object lives, and a copy would close the same handle twice.
struct XLib {
  void* handle = nullptr;
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  Status (*getAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  Window (*rootWindow)(Display*, int) = nullptr;
  int (*defaultScreen)(Display*) = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;

  bool Load() {
    handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(handle, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(handle, "XCloseDisplay"));
    getImage = reinterpret_cast<decltype(getImage)>(dlsym(handle, "XGetImage"));
    getAttributes = reinterpret_cast<decltype(getAttributes)>(dlsym(handle, "XGetWindowAttributes"));
    rootWindow = reinterpret_cast<decltype(rootWindow)>(dlsym(handle, "XRootWindow"));
    defaultScreen = reinterpret_cast<decltype(defaultScreen)>(dlsym(handle, "XDefaultScreen"));
    setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(handle, "XSync"));
    // One missing entry point fails the whole load, so callers need not check them singly; the
    // destructor still closes the handle.
    return openDisplay && closeDisplay && getImage && getAttributes && rootWindow && defaultScreen &&
           setErrorHandler && sync;
  }
  ~XLib() {
    if (handle) dlclose(handle);
  }
};

// 0 means no error since CaptureDesktop last reset it. NoteXError just records the code, and Xlib
// ignores its return value.
int g_xError = 0;
extern "C" int NoteXError(Display*, XErrorEvent* e) {
  g_xError = e ? e->error_code : 1;
  return 0;
}

}  // namespace

// Reads the whole root window. out is reset first and filled only on success, so a failed call
// leaves an empty image for the fallback.
bool CaptureDesktop(CaptureImage& out) {
  out = CaptureImage{};
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // Declared before the display is opened and destroyed on return, so the library stays loaded
  // until closeDisplay has run.
  XLib x;
  if (!x.Load()) return false;
  Display* d = x.openDisplay(nullptr);
  if (!d) return false;
  // Xlib's default error handler ends the process; a refused read must not.
  g_xError = 0;
  XErrorHandler previous = x.setErrorHandler(NoteXError);
  Window root = x.rootWindow(d, x.defaultScreen(d));
  XWindowAttributes attributes{};
  bool ok = false;
  if (x.getAttributes(d, root, &attributes) && attributes.width > 0 && attributes.height > 0) {
    XImage* image = x.getImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // XSync waits until the server has handled the requests sent so far, so an error reaches
    // NoteXError before g_xError is tested and the previous handler is put back.
    x.sync(d, False);
    if (image && !g_xError && (image->bits_per_pixel == 32 || image->bits_per_pixel == 16) &&
        image->bytes_per_line > 0 && image->data) {
      out.width = image->width;
      out.height = image->height;
      out.bitsPerPixel = image->bits_per_pixel;
      out.stride = static_cast<size_t>(image->bytes_per_line);
      out.bottomUp = false;
      // Copied because XDestroyImage frees the pixel data along with the image.
      out.bytes.assign(image->data, image->data + out.stride * static_cast<size_t>(out.height));
      ok = true;
    }
    // A macro that calls through a pointer inside the image, which is why XLib has no entry for
    // it. It also frees an image whose format was refused above.
    if (image) XDestroyImage(image);
  }
  x.setErrorHandler(previous);
  x.closeDisplay(d);
  return ok;
}

// Copies the program's own paint surface in the 32 bit layout ConvertCapture reads. A null object,
// no paint module or an empty surface gives false.
bool CaptureOwnWindow(const SceneObject* anyObject, CaptureImage& out) {
  out = CaptureImage{};
  if (!anyObject) return false;
  auto* paint = static_cast<PaintModule*>(anyObject->GetPaintModule());
  if (!paint) return false;
  BlitSurface surface;
  paint->GetSurface(surface);
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return false;
  out.width = surface.width;
  out.height = surface.height;
  out.bitsPerPixel = 32;
  out.stride = static_cast<size_t>(surface.width) * 4;
  out.bottomUp = false;
  out.bytes.resize(out.stride * static_cast<size_t>(surface.height));
  // Words 0xAARRGGBB are the bytes blue, green, red, alpha in memory.
  for (size_t i = 0; i < static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height); ++i) {
    const uint32_t p = surface.pixels[i];
    // 0xFF102030 is stored as 30 20 10 00, which ConvertCapture turns into red 10, green 20, blue
    // 30 (hex).
    out.bytes[i * 4 + 0] = static_cast<uint8_t>(p);
    out.bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    out.bytes[i * 4 + 2] = static_cast<uint8_t>(p >> 16);
    out.bytes[i * 4 + 3] = 0;
  }
  return true;
}

ScreenshotResult CaptureScreenToJpeg(const std::string& path, int quality,
                                     const std::function<bool(CaptureImage&)>& fallback) {
  ScreenshotResult result;
  result.path = path;
  CaptureImage image;
  // The fallback runs just when the desktop could not be read, and an empty one counts as a
  // failure.
  if (!CaptureDesktop(image) && !(fallback && fallback(image))) {
    result.error = "no picture could be captured";
    plat::Diagnostic("screenshot: %s", result.error.c_str());
    return result;
  }
  std::vector<uint8_t> rgb;
  if (!ConvertCapture(image, rgb)) {
    result.error = plat::FormatText("screen depth %d is not written", image.bitsPerPixel);
    plat::Diagnostic("screenshot: %s", result.error.c_str());
    return result;
  }
  result.written = WriteJpegFile(path, rgb.data(), image.width, image.height, quality, &result.error);
  return result;
}

// The three texts are for a failure, a folder shown as a link, and a folder that cannot be a link
// value and is therefore shown as escaped plain text.
std::string ScreenshotChatLine(const ScreenshotResult& result) {
  if (!result.written) return " <z=qz系统通知><c=255> 游戏截图保存失败。<c=255>\r\n";
  if (LinkSafe(result.folder))
    return " <z=qz系统通知><c=255> 游戏截图已保存到<url_text=" + result.folder + ",临时目录><c=255>\r\n";
  return " <z=qz系统通知><c=255> 游戏截图已保存到" + EscapeMarkup(result.folder) + "<c=255>\r\n";
}

ScreenshotResult TakeScreenshot(const SceneObject* anyObject, const std::string& gameCode, int32_t userId) {
  const plat::LocalTime now = plat::Now();
  const std::string folder = ScreenshotFolder();
  // A failure here is only logged. The attempt goes on, and WriteJpegFile reports the error if the
  // file cannot be opened.
  if (!CreateDirectoryChain(folder, 1)) plat::Diagnostic("screenshot: the folder %s cannot be made", folder.c_str());
  ScreenshotResult result = CaptureScreenToJpeg(folder + ScreenshotFileName(gameCode, userId, now), 75,
                                                [anyObject](CaptureImage& image) {
                                                  // Runs before CaptureScreenToJpeg returns, so
                                                  // anyObject has to live just that long; null makes
                                                  // the fallback fail.
                                                  return CaptureOwnWindow(anyObject, image);
                                                });
  // CaptureScreenToJpeg fills in the path but not the folder, which ScreenshotChatLine needs.
  result.folder = folder;
  return result;
}
