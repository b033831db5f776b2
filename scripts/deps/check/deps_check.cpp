// Proof that a set of third-party libraries built for a target works there:
// each library does one real job through the same calls the program makes
// (a zip written and read back in memory through minizip's I/O hooks, a PNG
// written and decoded in memory, an XML line with an internal DTD parsed, a
// module mixed by libxmp, SDL started on its dummy drivers, and with
// DEPS_CHECK_IMGUI a Dear ImGui frame laid out). Prints the versions and
// "deps_check: OK", or what failed with a non-zero status.
//
// Shared by the Windows (MinGW, run under wine), web (em++, run under node)
// and arm64 (run under qemu-aarch64) builds of scripts/deps/.

#ifdef __EMSCRIPTEN__
// xmp.h includes <emscripten.h> inside its extern "C" block; included here
// first, its own C++ parts are not compiled as C.
#include <emscripten.h>
#endif

#include <expat.h>
#include <png.h>
#include <SDL.h>
#include <unzip.h>
#include <xmp.h>
#include <zip.h>
#include <zlib.h>

#ifdef DEPS_CHECK_IMGUI
#include "backends/imgui_impl_opengl2.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_failures = 0;  // checks that failed so far

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("deps_check: FAILED: %s\n", what);
    ++g_failures;
  }
}

// ---- minizip over a memory buffer -------------------------------------------

// One in-memory file seen by minizip's I/O hooks.
struct MemFile {
  std::vector<unsigned char> bytes;  // the file's contents
  size_t pos = 0;                    // read/write position
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int mode) {
  MemFile* f = static_cast<MemFile*>(opaque);
  if (mode & ZLIB_FILEFUNC_MODE_CREATE) f->bytes.clear();
  f->pos = 0;
  return f;
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  MemFile* f = static_cast<MemFile*>(stream);
  size_t n = f->pos < f->bytes.size() ? f->bytes.size() - f->pos : 0;
  if (n > size) n = size;
  if (n) std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  MemFile* f = static_cast<MemFile*>(stream);
  if (f->pos + size > f->bytes.size()) f->bytes.resize(f->pos + size);
  std::memcpy(f->bytes.data() + f->pos, buf, size);
  f->pos += size;
  return size;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) {
  return static_cast<MemFile*>(stream)->pos;
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemFile* f = static_cast<MemFile*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->pos;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = f->bytes.size();
  if (base + offset > f->bytes.size()) return -1;
  f->pos = static_cast<size_t>(base + offset);
  return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

void CheckZip() {
  MemFile file;
  zlib_filefunc64_def io = {MemOpen, MemRead, MemWrite, MemTell, MemSeek,
                            MemClose, MemError, &file};
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 7) + " of the check\n";

  zipFile zf = zipOpen2_64("mem.zip", APPEND_STATUS_CREATE, nullptr, &io);
  Check(zf != nullptr, "zipOpen2_64");
  if (!zf) return;
  Check(zipOpenNewFileInZip64(zf, "dir/hello.txt", nullptr, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_BEST_COMPRESSION, 0) == ZIP_OK,
        "zipOpenNewFileInZip64");
  Check(zipWriteInFileInZip(zf, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK,
        "zipWriteInFileInZip");
  Check(zipCloseFileInZip(zf) == ZIP_OK, "zipCloseFileInZip");
  Check(zipClose(zf, nullptr) == ZIP_OK, "zipClose");
  Check(file.bytes.size() > 22 && file.bytes.size() < text.size(), "zip is deflated");

  unzFile uf = unzOpen2_64("mem.zip", &io);
  Check(uf != nullptr, "unzOpen2_64");
  if (!uf) return;
  Check(unzLocateFile(uf, "dir/hello.txt", 0) == UNZ_OK, "unzLocateFile");
  unz_file_info64 info;
  Check(unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK,
        "unzGetCurrentFileInfo64");
  Check(info.compression_method == Z_DEFLATED && info.uncompressed_size == text.size(),
        "zip entry method and size");
  std::vector<char> back(text.size() + 16);
  Check(unzOpenCurrentFile(uf) == UNZ_OK, "unzOpenCurrentFile");
  int n = unzReadCurrentFile(uf, back.data(), static_cast<unsigned>(back.size()));
  Check(n == static_cast<int>(text.size()) && std::memcmp(back.data(), text.data(), text.size()) == 0,
        "unzReadCurrentFile gives the bytes written");
  Check(unzCloseCurrentFile(uf) == UNZ_OK, "unzCloseCurrentFile (CRC)");
  unzClose(uf);
}

// ---- libpng -------------------------------------------------------------------

void CheckPng() {
  const int w = 7, h = 5;  // odd sizes: row padding must not matter
  std::vector<unsigned char> pixels(w * h * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  Check(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) && size,
        "png_image_write_to_memory (size)");
  std::vector<unsigned char> png(size);
  Check(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr),
        "png_image_write_to_memory");
  png_image_free(&image);

  png_image in;
  std::memset(&in, 0, sizeof in);
  in.version = PNG_IMAGE_VERSION;
  Check(png_image_begin_read_from_memory(&in, png.data(), size), "png_image_begin_read_from_memory");
  Check(in.width == static_cast<unsigned>(w) && in.height == static_cast<unsigned>(h), "png size");
  in.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> back(PNG_IMAGE_SIZE(in));
  Check(png_image_finish_read(&in, nullptr, back.data(), 0, nullptr), "png_image_finish_read");
  Check(back == pixels, "png decodes to the pixels written");
}

// ---- expat --------------------------------------------------------------------

// What the expat handlers saw.
struct XmlSeen {
  int elements = 0;  // start tags
  std::string attr;  // value of attribute n on the root
  std::string text;  // character data, entities expanded
};

void XMLCALL XmlStart(void* user, const XML_Char* name, const XML_Char** attrs) {
  XmlSeen* seen = static_cast<XmlSeen*>(user);
  ++seen->elements;
  if (std::strcmp(name, "a") == 0)
    for (int i = 0; attrs[i]; i += 2)
      if (std::strcmp(attrs[i], "n") == 0) seen->attr = attrs[i + 1];
}

void XMLCALL XmlEnd(void*, const XML_Char*) {}

void XMLCALL XmlText(void* user, const XML_Char* s, int len) {
  static_cast<XmlSeen*>(user)->text.append(s, len);
}

void CheckExpat() {
  // The internal DTD subset and its entity go through the XML_DTD code.
  const char doc[] = "<!DOCTYPE a [<!ENTITY e \"hi\">]><a n=\"42\"><b>&e; there</b><c/></a>";
  XML_Parser p = XML_ParserCreate(nullptr);
  Check(p != nullptr, "XML_ParserCreate");
  if (!p) return;
  XmlSeen seen;
  XML_SetUserData(p, &seen);
  XML_SetElementHandler(p, XmlStart, XmlEnd);
  XML_SetCharacterDataHandler(p, XmlText);
  bool ok = XML_Parse(p, doc, static_cast<int>(std::strlen(doc)), 1) == XML_STATUS_OK;
  if (!ok) std::printf("expat: %s\n", XML_ErrorString(XML_GetErrorCode(p)));
  Check(ok, "XML_Parse");
  Check(seen.elements == 3 && seen.attr == "42" && seen.text == "hi there",
        "expat elements, attribute and expanded entity");
  XML_ParserFree(p);
}

// ---- libxmp -------------------------------------------------------------------

// A 4-channel ProTracker module made here: one sample of a square wave, one
// pattern playing it on channel 1.
std::vector<unsigned char> MakeModule() {
  const int sample_len = 64;  // bytes
  std::vector<unsigned char> m(1084 + 1024 + sample_len, 0);
  std::memcpy(m.data(), "deps check", 10);
  unsigned char* s1 = &m[20];  // first of 31 sample headers, 30 bytes each
  std::memcpy(s1, "square", 6);
  s1[22] = 0;
  s1[23] = sample_len / 2;  // length in words, big-endian
  s1[25] = 64;              // volume
  s1[28] = 0;
  s1[29] = 1;               // loop length 1 word: no loop
  m[950] = 1;               // song length
  m[951] = 127;
  m[952] = 0;               // order 0 plays pattern 0
  std::memcpy(&m[1080], "M.K.", 4);
  unsigned char* note = &m[1084];  // pattern 0, row 0, channel 1
  note[0] = 0x01;  // period 428 (C-2), sample 1 (high nibble 0)
  note[1] = 0xAC;
  note[2] = 0x10;  // sample number low nibble 1, no effect
  for (int i = 0; i < sample_len; ++i) m[1084 + 1024 + i] = i < sample_len / 2 ? 0x60 : 0xA0;
  return m;
}

void CheckXmp() {
  xmp_context ctx = xmp_create_context();
  Check(ctx != nullptr, "xmp_create_context");
  if (!ctx) return;
  std::vector<unsigned char> mod = MakeModule();
  int rc = xmp_load_module_from_memory(ctx, mod.data(), static_cast<long>(mod.size()));
  Check(rc == 0, "xmp_load_module_from_memory");
  if (rc == 0) {
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    Check(mi.mod && mi.mod->chn == 4 && mi.mod->len == 1, "xmp module info");
    Check(xmp_start_player(ctx, 44100, 0) == 0, "xmp_start_player");
    std::vector<short> buf(4096);
    long energy = 0;
    for (int i = 0; i < 4; ++i) {
      Check(xmp_play_buffer(ctx, buf.data(), static_cast<int>(buf.size() * sizeof(short)), 0) == 0,
            "xmp_play_buffer");
      for (short v : buf) energy += v < 0 ? -v : v;
    }
    Check(energy > 0, "xmp mixes sound");
    xmp_end_player(ctx);
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
}

// ---- SDL ----------------------------------------------------------------------

void SDLCALL SilentAudio(void*, Uint8* stream, int len) { SDL_memset(stream, 0, len); }

void CheckSdl() {
  // Environment rather than hints: SDL reads both, and under node the
  // process's own environment is not seen by the program.
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
  if (!ok) std::printf("SDL_Init: %s\n", SDL_GetError());
  Check(ok, "SDL_Init on the dummy drivers");
  if (!ok) return;
  const char* video = SDL_GetCurrentVideoDriver();
  const char* audio = SDL_GetCurrentAudioDriver();
  std::printf("SDL drivers: video %s, audio %s\n", video ? video : "-", audio ? audio : "-");
  SDL_Window* win = SDL_CreateWindow("deps check", 0, 0, 64, 48, 0);
  Check(win != nullptr, "SDL_CreateWindow");
  if (win) {
    SDL_Surface* s = SDL_GetWindowSurface(win);
    Check(s && s->w == 64 && s->h == 48, "SDL_GetWindowSurface");
    if (s) Check(SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30)) == 0, "SDL_FillRect");
    SDL_DestroyWindow(win);
  }
#ifndef __EMSCRIPTEN__
  // A build without threads (the web) has no audio thread for the dummy
  // device; the browser's own driver is tested in a page.
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = SilentAudio;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) std::printf("SDL_OpenAudioDevice: %s\n", SDL_GetError());
  Check(dev != 0, "SDL_OpenAudioDevice on the dummy driver");
  if (dev) {
    SDL_PauseAudioDevice(dev, 0);
    SDL_Delay(20);
    SDL_CloseAudioDevice(dev);
  }
#else
  (void)SilentAudio;
#endif
  SDL_Quit();
}

// ---- Dear ImGui ---------------------------------------------------------------

#ifdef DEPS_CHECK_IMGUI
void CheckImgui() {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(320, 240);
  io.IniFilename = nullptr;  // no imgui.ini left in the working folder
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);  // rasterises the font (stb_truetype)
  Check(px && w > 0 && h > 0, "ImGui font atlas");
  // A new window is hidden on its first frame while it measures itself, so
  // the second frame is the one with vertices.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    ImGui::Begin("check");
    ImGui::Text("deps %d", 42);
    ImGui::End();
    ImGui::Render();
  }
  ImDrawData* dd = ImGui::GetDrawData();
  Check(dd && dd->TotalVtxCount > 0, "ImGui draws a frame");
  ImGui::DestroyContext();
  // The backends need a real window and GL context; taking their addresses
  // proves they link (with SDL and the system's OpenGL).
  bool (*volatile sdl_init)(SDL_Window*, void*) = ImGui_ImplSDL2_InitForOpenGL;
  bool (*volatile gl_init)() = ImGui_ImplOpenGL2_Init;
  Check(sdl_init != nullptr && gl_init != nullptr, "ImGui backends link");
  std::printf("imgui %s\n", ImGui::GetVersion());
}
#endif

}  // namespace

int main(int, char**) {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  std::printf("zlib %s, libpng %s, %s, libxmp %s, SDL %d.%d.%d\n", zlibVersion(),
              png_get_libpng_ver(nullptr), XML_ExpatVersion(), xmp_version, sdl.major, sdl.minor,
              sdl.patch);
  CheckZip();
  CheckPng();
  CheckExpat();
  CheckXmp();
  CheckSdl();
#ifdef DEPS_CHECK_IMGUI
  CheckImgui();
#endif
  if (g_failures) {
    std::printf("deps_check: %d check(s) failed\n", g_failures);
    return 1;
  }
  std::printf("deps_check: OK\n");
  return 0;
}
