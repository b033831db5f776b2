// vormark-capture: plays the whole show headless and deterministic. The same
// start-up and per-frame cycle as the demo run into the Screen, on a virtual
// clock that moves exactly 1/fps per frame; the music is rendered on this
// thread in lock-step with the frames, so every sync lands on a fixed frame.
// Frames go to PNG files, an MP4 (through ffmpeg) or nowhere; the soundtrack
// to a WAV; per-part draw times to a statistics table.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/lockstep.h"
#include "base/msgbox.h"
#include "driver/music.h"
#include "driver/present.h"
#include "driver/demo_step.h"
#include "media/png_write.h"
#include "parts/part_table.h"
#include "tools/capture/host_shell.h"
#include "tools/capture/sha256.h"
#include "tools/capture/wav.h"

struct CaptureOptions {
    int width = 640, height = 480;
    int fps = 60;
    double seconds = -1.0;  // show time from the music's start; < 0: to the end
    std::string framesDir;
    int every = 1;
    std::string video, wav;
    bool stats = false;
    bool digest = false;  // print a sha256 of every K-th frame, and one per part
};

static CaptureOptions opt;

static bool musicStarted = false;
static std::vector<int16_t> soundtrack; // everything rendered, from music start
static int64_t silentVideoFrames = 0;   // frames presented before the music

// ---- frame output ----------------------------------------------------------

static int64_t frameNumber = 0;
static FILE* videoPipe = nullptr;
static std::string videoTemp;
static std::vector<uint8_t> rgbFrame;

struct PartStats {
    std::vector<double> ms;
};
static PartStats partStats[11];

static void WriteFramePNG() {
    char name[96];
    int part = CurrentPart.load();
    snprintf(name, sizeof(name), "/frame-%06lld-part%d-%s.png", (long long)frameNumber, part,
             PartName(part));
    Image copy = Screen;
    copy.hasAlpha = 0;
    std::vector<uint8_t> png = EncodePNG(copy, false);
    std::string path = opt.framesDir + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(png.data(), 1, png.size(), f) != png.size()) {
        fprintf(stderr, "vormark-capture: cannot write %s\n", path.c_str());
        exit(1);
    }
    fclose(f);
}

// The digest of every part: the sha256 of its frames' digests in order.
struct PartDigest {
    Sha256 hash;
    int64_t frames = 0;
};
static PartDigest partDigests[11];

// The frame's pixel words as little-endian bytes (the layout in memory on
// every target we build for), so digests compare across machines.
static void DigestFrame() {
    int part = CurrentPart.load();
    std::string hex = Sha256Hex(Screen.pixels, (size_t)Screen.width * Screen.height * 4);
    printf("frame %lld part %d %s\n", (long long)frameNumber, part, hex.c_str());
    PartDigest& p = partDigests[std::min(std::max(part, 0), 10)];
    p.hash.Add(hex.data(), hex.size());
    p.frames++;
}

static void PrintPartDigests() {
    for (int p = 0; p <= 10; p++) {
        if (!partDigests[p].frames) continue;
        printf("part %d %s digests %lld %s\n", p, PartName(p), (long long)partDigests[p].frames,
               partDigests[p].hash.Hex().c_str());
    }
    fflush(stdout);
}

static void PresentFrame() {
    if (!opt.framesDir.empty() && frameNumber % opt.every == 0) WriteFramePNG();
    if (opt.digest && frameNumber % opt.every == 0) DigestFrame();
    if (videoPipe) {
        size_t bytes = (size_t)Screen.width * Screen.height * 4;
        if (fwrite(Screen.pixels, 1, bytes, videoPipe) != bytes) {
            fprintf(stderr, "vormark-capture: ffmpeg stopped taking frames\n");
            exit(1);
        }
    }
    if (!musicStarted) silentVideoFrames++;
    frameNumber++;
}

// ---- progress --------------------------------------------------------------

static bool progressOnTerminal = false;
static void Progress(bool last) {
    double showTime = (double)LockStep.musicFrames / opt.fps;
    if (progressOnTerminal) {
        fprintf(stderr, "\rframe %lld  show time %7.2f s  part %d%s", (long long)frameNumber,
                showTime, CurrentPart.load(), last ? "\n" : "  ");
    } else if (last || frameNumber % (opt.fps * 10) == 0) {
        fprintf(stderr, "frame %lld  show time %.2f s  part %d\n", (long long)frameNumber,
                showTime, CurrentPart.load());
    }
}

// ---- options ---------------------------------------------------------------

static void Usage(const char* why) {
    if (why) fprintf(stderr, "vormark-capture: %s\n", why);
    fprintf(stderr,
            "usage: vormark-capture [--size WxH] [--fps N] [--seconds S]\n"
            "                       [--frames DIR [--every K]] [--video FILE.mp4]\n"
            "                       [--wav FILE.wav] [--stats] [--digest]\n"
            "Runs in the folder that holds data.pak (normally build/).\n"
            "  --size    320x240, 640x480, 1024x768, 1152x864 or 1280x1024 (640x480)\n"
            "  --fps     frames per second of virtual time (60)\n"
            "  --seconds stop after S seconds of show time from the music's start\n"
            "  --frames  write frames as DIR/frame-NNNNNN-partP-NAME.png, every K-th (1)\n"
            "  --video   encode an MP4 with the soundtrack through ffmpeg\n"
            "  --wav     write the soundtrack as played\n"
            "  --stats   print load_ms and per-part frame times at the end\n"
            "  --digest  print 'frame N part P SHA256' for every K-th frame (--every) and\n"
            "            'part P NAME digests N SHA256' per part at the end\n");
    exit(2);
}

static void ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--size") {
            int w = 0, h = 0;
            if (sscanf(value(), "%dx%d", &w, &h) != 2) Usage("--size takes WxH");
            static const int sizes[5][2] = {{320, 240}, {640, 480}, {1024, 768}, {1152, 864},
                                            {1280, 1024}};
            bool known = false;
            for (auto& s : sizes) known |= s[0] == w && s[1] == h;
            if (!known) Usage("--size must be one of the demo's five resolutions");
            opt.width = w;
            opt.height = h;
        } else if (a == "--fps") {
            opt.fps = atoi(value());
            if (opt.fps < 1 || opt.fps > 1000) Usage("--fps must be between 1 and 1000");
        } else if (a == "--seconds") {
            char* end = nullptr;
            const char* v = value();
            opt.seconds = strtod(v, &end);
            if (end == v || *end || !(opt.seconds >= 0.0)) Usage("--seconds takes a number >= 0");
        } else if (a == "--frames") {
            opt.framesDir = value();
        } else if (a == "--every") {
            opt.every = atoi(value());
            if (opt.every < 1) Usage("--every must be at least 1");
        } else if (a == "--video") {
            opt.video = value();
        } else if (a == "--wav") {
            opt.wav = value();
        } else if (a == "--stats") {
            opt.stats = true;
        } else if (a == "--digest") {
            opt.digest = true;
        } else if (a == "--help" || a == "-h") {
            Usage(nullptr);
        } else {
            Usage(("unknown option " + a).c_str());
        }
    }
}

static void OpenVideo() {
    if (!HaveProgram("ffmpeg")) {
        fprintf(stderr, "vormark-capture: --video needs ffmpeg, which is not installed "
                        "(apt-get install ffmpeg)\n");
        exit(1);
    }
    std::string base = TemporaryName("vormark-video");
    if (base.empty()) {
        fprintf(stderr, "vormark-capture: cannot make a temporary file\n");
        exit(1);
    }
    videoTemp = base + ".mp4";
    char cmd[1024];
    snprintf(cmd, sizeof(cmd),
             "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s %dx%d -r %d -i - "
             "-c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p %s",
             opt.width, opt.height, opt.fps, QuoteArgument(videoTemp).c_str());
    videoPipe = OpenPipeTo(cmd);
    if (!videoPipe) {
        fprintf(stderr, "vormark-capture: cannot start ffmpeg\n");
        exit(1);
    }
}

// Puts the soundtrack under the frames: silence for the frames before the
// music started, then the music as played.
static int FinishVideo() {
    if (ClosePipe(videoPipe) != 0) {
        fprintf(stderr, "vormark-capture: ffmpeg failed to encode the frames\n");
        return 1;
    }
    videoPipe = nullptr;
    std::string wavTemp = videoTemp + ".wav";
    std::vector<int16_t> audio((size_t)(silentVideoFrames * MusicSampleRate / opt.fps) * 2, 0);
    audio.insert(audio.end(), soundtrack.begin(), soundtrack.end());
    if (!WriteWav(wavTemp.c_str(), audio.data(), audio.size() / 2, MusicSampleRate)) {
        fprintf(stderr, "vormark-capture: cannot write %s\n", wavTemp.c_str());
        return 1;
    }
    std::string cmd = "ffmpeg -loglevel error -y -i " + QuoteArgument(videoTemp) + " -i " +
                      QuoteArgument(wavTemp) + " -c:v copy -c:a aac -b:a 192k -shortest " +
                      QuoteArgument(opt.video);
    int rc = RunCommand(cmd);
    remove(videoTemp.c_str());
    remove(wavTemp.c_str());
    if (rc != 0) {
        fprintf(stderr, "vormark-capture: ffmpeg could not write %s\n", opt.video.c_str());
        return 1;
    }
    fprintf(stderr, "vormark-capture: wrote %s\n", opt.video.c_str());
    return 0;
}

static double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)std::ceil(p * (double)v.size()) - 1;
    return v[std::min(i, v.size() - 1)];
}

static void PrintStats() {
    printf("load_ms %.1f\n", PartsInitSeconds * 1000.0);
    for (int p = 0; p <= 10; p++) {
        const std::vector<double>& ms = partStats[p].ms;
        if (ms.empty()) continue;
        double sum = 0, mx = 0;
        for (double m : ms) {
            sum += m;
            mx = std::max(mx, m);
        }
        printf("part %d %-11s frames %zu ms_mean %.3f ms_p99 %.3f ms_max %.3f\n", p,
               PartName(p), ms.size(), sum / (double)ms.size(), Percentile(ms, 0.99), mx);
    }
    fflush(stdout);
}

int main(int argc, char** argv) {
    ParseOptions(argc, argv);
    MessageBoxesEnabled = 0;
    ScreenWidth = opt.width;
    ScreenHeight = opt.height;
    progressOnTerminal = StderrIsTerminal();
    if (!opt.framesDir.empty()) {
        if (!MakeFolders(opt.framesDir)) {
            fprintf(stderr, "vormark-capture: cannot make %s\n", opt.framesDir.c_str());
            return 1;
        }
    }
    if (!opt.video.empty()) OpenVideo();

    // The same steps as the demo; the music is rendered here, frame by frame.
    StartLockStep(opt.fps, &soundtrack);
    PresentHook = PresentFrame;

    bool haveMusic = false;
    // After the module has ended the show may not have reached its end
    // (a module without ten part changes): stop one second later.
    int64_t framesAfterEnd = 0;
    for (;;) {
        if (Demo.stage == DEMO_SHOW) {
            if (!musicStarted) {
                musicStarted = true;
                haveMusic = Demo.musicLoaded && MusicDurationSeconds() > 0.0;
                if (!haveMusic && opt.seconds < 0) {
                    fprintf(stderr, "vormark-capture: %s, so the show never ends; give --seconds\n",
                            MusicProblem());
                    return 1;
                }
                if (!haveMusic)
                    fprintf(stderr, "vormark-capture: %s; rendering without music\n", MusicProblem());
            }
            if (opt.seconds >= 0 && (double)LockStep.musicFrames >= opt.seconds * opt.fps) break;
            if (haveMusic && MusicFinished() && ++framesAfterEnd > opt.fps) {
                fprintf(stderr, "vormark-capture: the music ended before the show did\n");
                break;
            }
        }
        int stage = Demo.stage;
        int part = CurrentPart.load();
        if (!DemoStep()) break;
        if (stage == DEMO_SHOW) {
            partStats[std::min(std::max(part, 0), 10)].ms.push_back(FrameDrawSeconds * 1000.0);
            Progress(false);
        }
    }
    if (Demo.failed) {
        fprintf(stderr, "vormark-capture: cannot allocate the screen\n");
        return 1;
    }
    if (Demo.exitStatus) {
        // A scene description stopped the show (its message is out): the
        // capture ends as the demo does, with nothing written.
        if (videoPipe) {
            ClosePipe(videoPipe);
            remove(videoTemp.c_str());
        }
        fflush(stdout);
        _Exit(Demo.exitStatus);
    }
    Progress(true);

    int rc = 0;
    if (!opt.wav.empty() &&
        !WriteWav(opt.wav.c_str(), soundtrack.data(), soundtrack.size() / 2, MusicSampleRate)) {
        fprintf(stderr, "vormark-capture: cannot write %s\n", opt.wav.c_str());
        rc = 1;
    }
    if (videoPipe && FinishVideo() != 0) rc = 1;
    if (opt.digest) PrintPartDigests();
    if (opt.stats) PrintStats();
    fflush(stdout);
    // Like the demo, end without tearing the loaded show down.
    _Exit(rc);
}
