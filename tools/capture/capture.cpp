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
#include "driver/seek.h"
#include "driver/demo_step.h"
#include "driver/show_end.h"
#include "media/png_write.h"
#include "parts/part_table.h"
#include "base/workers.h"
#include "tools/capture/copy_time.h"
#include "tools/capture/frame_writer.h"
#include "tools/capture/host_shell.h"
#include "tools/capture/sha256.h"
#include "tools/capture/video_frame.h"
#include "tools/capture/wav.h"

struct CaptureOptions {
    ScreenSize size = ScreenSizes[kDefaultScreenSize];  // --size, one of the demo's sizes
    int fps = 60;           // --fps: frames per second of virtual time
    double seconds = -1.0;  // show time from the music's start; < 0: to the end
    double from = -1.0;     // --from: show time of the first frame given; < 0: the whole run
    int part = 0;           // --part: the first frame given is this part's first; 0: none
    std::string framesDir;  // --frames: where the PNG frames go, "" for none
    int every = 1;          // --every: write and digest every K-th frame
    std::string video;      // --video: the MP4 to encode, "" for none
    std::string wav;        // --wav: the soundtrack file, "" for none
    int videoWidth = 0, videoHeight = 0;  // --video-size: the upload frame; 0: the show size
    bool stats = false;     // --stats: print load and per-part frame times at the end
    bool digest = false;    // print a sha256 of every K-th frame, and one per part
};

// Per-part tallies are kept by CurrentPart clamped to 0 (before the first
// part) .. kPartCount + 1 (after the last).
constexpr int kPartSlots = kPartCount + 2;
static int PartSlot(int part) { return std::min(std::max(part, 0), kPartSlots - 1); }

// The digest of every part: the sha256 of its frames' digests in order.
struct PartDigest {
    Sha256 hash;
    int64_t frames = 0;
};

// Everything the capture keeps while it runs, in one place.
struct CaptureState {
    CaptureOptions opt;                // the command line
    bool musicStarted = false;         // the show (and its music) has started
    std::vector<int16_t> soundtrack;   // everything rendered, from the music's start
    int64_t silentVideoFrames = 0;     // frames presented before the music
    int64_t frameNumber = 0;           // frames presented so far
    FILE* videoPipe = nullptr;         // ffmpeg taking raw frames, or null
    std::string videoTemp;             // the MP4 ffmpeg writes before the sound is added
    std::vector<double> partMs[kPartSlots];  // draw times of each part's frames, ms
    PartDigest partDigests[kPartSlots];      // each part's digest (--digest)
    bool progressOnTerminal = false;   // stderr is a terminal: progress on one line
    VideoFrameLayout videoLayout;      // --video-size: where the enlarged show sits
    std::vector<uint32_t> videoFrame;  // --video-size: the frame piped to ffmpeg
    bool writing = true;               // frames go out (false until --from/--part is reached)
    size_t soundtrackFrom = 0;         // --from/--part: the first soundtrack value given
};
static CaptureState Capture;

// ---- frame output ----------------------------------------------------------

// Frames are written (PNG, video) by the frame writer (frame_writer.h), on a
// thread of its own while the next frame renders. What a frame write reads
// is the frame handed over and the fields only it uses: videoPipe (once
// open), videoLayout and videoFrame.

// A failed write ends the capture at once, from whichever thread wrote.
[[noreturn]] static void WriteFailed(const char* what) {
    fprintf(stderr, "vormark-capture: %s\n", what);
    fflush(stdout);
    fflush(stderr);
    _Exit(1);
}

static void WriteFramePNG(const CapturedFrame& frame) {
    char name[96];
    snprintf(name, sizeof(name), "/frame-%06lld-part%d-%s.png", (long long)frame.number, frame.part,
             PartName(frame.part));
    Image copy = frame.image;
    copy.hasAlpha = 0;
    std::vector<uint8_t> png = EncodePNG(copy, false);
    std::string path = Capture.opt.framesDir + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(png.data(), 1, png.size(), f) != png.size())
        WriteFailed(("cannot write " + path).c_str());
    fclose(f);
}

// The frame's pixel words as little-endian bytes (the layout in memory on
// every target we build for), so digests compare across machines. Digests
// are taken on the drawing thread, as the frame is presented, so that their
// lines keep their place among the other lines of standard output (the
// music's sync lines).
static void DigestFrame(const Image& frame, int64_t number, int part) {
    std::string hex = Sha256Hex(frame.pixels, (size_t)frame.width * frame.height * 4);
    printf("frame %lld part %d %s\n", (long long)number, part, hex.c_str());
    PartDigest& p = Capture.partDigests[PartSlot(part)];
    p.hash.Add(hex.data(), hex.size());
    p.frames++;
}

static void PrintPartDigests() {
    for (int p = 0; p < kPartSlots; p++) {
        if (!Capture.partDigests[p].frames) continue;
        printf("part %d %s digests %lld %s\n", p, PartName(p), (long long)Capture.partDigests[p].frames,
               Capture.partDigests[p].hash.Hex().c_str());
    }
    fflush(stdout);
}

static bool WrittenOut(int64_t number) { return number % Capture.opt.every == 0; }

static void WriteFrame(const CapturedFrame& frame) {
    if (!Capture.opt.framesDir.empty() && WrittenOut(frame.number)) WriteFramePNG(frame);
    if (Capture.videoPipe) {
        const Image& img = frame.image;
        size_t bytes = (size_t)img.width * img.height * 4;
        const void* pixels = img.pixels;
        if (!Capture.videoFrame.empty()) {
            ScaleIntoVideoFrame(img.pixels, img.width, img.height, Capture.videoLayout,
                                Capture.videoFrame.data());
            bytes = Capture.videoFrame.size() * 4;
            pixels = Capture.videoFrame.data();
        }
        if (fwrite(pixels, 1, bytes, Capture.videoPipe) != bytes) WriteFailed("ffmpeg stopped taking frames");
    }
}

static void PresentFrame() {
    if (!Capture.writing) {
        // Before --from or --part: counted, so the frames given keep the
        // numbers of a straight run, but not written.
        Capture.frameNumber++;
        return;
    }
    int part = CurrentPart.load();
    if (Capture.opt.digest && WrittenOut(Capture.frameNumber)) DigestFrame(Screen, Capture.frameNumber, part);
    if (Capture.videoPipe || (!Capture.opt.framesDir.empty() && WrittenOut(Capture.frameNumber)))
        HandFrame(Screen, Capture.frameNumber, part);
    if (!Capture.musicStarted) Capture.silentVideoFrames++;
    Capture.frameNumber++;
}

// ---- progress --------------------------------------------------------------

static void Progress(bool last) {
    double showTime = (double)LockStep.musicFrames / Capture.opt.fps;
    if (Capture.progressOnTerminal) {
        fprintf(stderr, "\rframe %lld  show time %7.2f s  part %d%s", (long long)Capture.frameNumber,
                showTime, CurrentPart.load(), last ? "\n" : "  ");
    } else if (last || Capture.frameNumber % (Capture.opt.fps * 10) == 0) {
        fprintf(stderr, "frame %lld  show time %.2f s  part %d\n", (long long)Capture.frameNumber,
                showTime, CurrentPart.load());
    }
}

// ---- options ---------------------------------------------------------------

static void Usage(const char* why) {
    if (why) fprintf(stderr, "vormark-capture: %s\n", why);
    fprintf(stderr,
            "usage: vormark-capture [--size WxH] [--fps N] [--seconds S]\n"
            "                       [--frames DIR [--every K]] [--video FILE.mp4]\n"
            "                       [--video-size WxH] [--wav FILE.wav] [--stats] [--digest]\n"
            "                       [--from T | --part N]\n"
            "Reads data.pak from the working directory (a release: else the one beside it).\n"
            "  --size    ");
    for (int i = 0; i < kScreenSizeCount; i++)
        fprintf(stderr, "%s%dx%d", i == 0 ? "" : i + 1 < kScreenSizeCount ? ", " : " or ", ScreenSizes[i].width,
                ScreenSizes[i].height);
    fprintf(stderr, " (%dx%d)\n", ScreenSizes[kDefaultScreenSize].width, ScreenSizes[kDefaultScreenSize].height);
    fprintf(stderr,
            "  --fps     frames per second of virtual time (60)\n"
            "  --seconds stop after S seconds of show time from the music's start\n"
            "  --from    give only the frames from T seconds of show time on (and with\n"
            "            --wav the soundtrack from there): each frame is bit for bit the\n"
            "            frame of the same number in a whole run; past the end: status 2\n"
            "  --part    give only the frames from the first frame of part N (1..9)\n"
            "  --frames  write frames as DIR/frame-NNNNNN-partP-NAME.png, every K-th (1)\n"
            "  --video   encode an MP4 with the soundtrack through ffmpeg\n"
            "  --video-size  the video's frame for uploading, e.g. 3840x2160: the show\n"
            "            enlarged by the largest whole factor, sharp square pixels, centred\n"
            "            on black; H.264 at constant quality 16, AAC at 320 kbit/s\n"
            "  --wav     write the soundtrack as played\n"
            "  --stats   print load_ms, the drawing threads, one frame's memcpy time and\n"
            "            per-part frame times at the end\n"
            "  --digest  print 'frame N part P SHA256' for every K-th frame (--every) and\n"
            "            'part P NAME digests N SHA256' per part at the end\n");
    exit(2);
}

// Whole numbers are plain decimal digits, and nothing else: "30abc", "2e1",
// "0x10" or a value past the range is a wrong command line, not a number
// read up to where it stops making sense.
static bool ParseWhole(const char* text, long long min, long long max, int& out) {
    long long v = 0;
    if (!*text) return false;
    for (const char* c = text; *c; c++) {
        if (*c < '0' || *c > '9') return false;
        v = v * 10 + (*c - '0');
        if (v > max) return false;
    }
    if (v < min) return false;
    out = (int)v;
    return true;
}

static void ParseWholeOption(const std::string& name, const char* text, long long min,
                             long long max, int& out) {
    if (!ParseWhole(text, min, max, out)) {
        char why[160];
        snprintf(why, sizeof(why), "%s takes a whole number from %lld to %lld, not '%.40s'",
                 name.c_str(), min, max, text);
        Usage(why);
    }
}

// "WxH": two whole numbers around one 'x', nothing before or after.
static bool ParseSize(const char* text, int& w, int& h) {
    const char* x = strchr(text, 'x');
    if (!x) return false;
    std::string left(text, (size_t)(x - text));
    return ParseWhole(left.c_str(), 1, 100000, w) && ParseWhole(x + 1, 1, 100000, h);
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
            if (!ParseSize(value(), w, h)) Usage("--size takes WxH");
            bool known = false;
            for (const ScreenSize& s : ScreenSizes) known |= s.width == w && s.height == h;
            if (!known) Usage("--size must be one of the demo's five resolutions");
            Capture.opt.size = {w, h};
        } else if (a == "--fps") {
            ParseWholeOption(a, value(), 1, 1000, Capture.opt.fps);
        } else if (a == "--seconds") {
            if (!ParseSeconds(value(), Capture.opt.seconds))
                Usage("--seconds takes a decimal number of seconds from 0 to 86400");
        } else if (a == "--from") {
            if (!ParseSeconds(value(), Capture.opt.from))
                Usage("--from takes a decimal number of seconds from 0 to 86400");
        } else if (a == "--part") {
            ParseWholeOption(a, value(), 1, kPartCount, Capture.opt.part);
        } else if (a == "--frames") {
            Capture.opt.framesDir = value();
        } else if (a == "--every") {
            ParseWholeOption(a, value(), 1, 2147483647, Capture.opt.every);
        } else if (a == "--video") {
            Capture.opt.video = value();
        } else if (a == "--video-size") {
            if (!ParseVideoSize(value(), &Capture.opt.videoWidth, &Capture.opt.videoHeight))
                Usage("--video-size takes WxH, both even, at most 8192");
        } else if (a == "--wav") {
            Capture.opt.wav = value();
        } else if (a == "--stats") {
            Capture.opt.stats = true;
        } else if (a == "--digest") {
            Capture.opt.digest = true;
        } else if (a == "--help" || a == "-h") {
            Usage(nullptr);
        } else {
            Usage(("unknown option " + a).c_str());
        }
    }
    if (Capture.opt.from >= 0 && Capture.opt.part) Usage("--from and --part both say where to start: give one");
    if (Capture.opt.from >= 0 && Capture.opt.seconds >= 0 &&
        ShowFrameAt(Capture.opt.from, Capture.opt.fps) >= ShowFrameAt(Capture.opt.seconds, Capture.opt.fps))
        Usage("--seconds must end after --from");
    if (Capture.opt.videoWidth) {
        if (Capture.opt.video.empty()) Usage("--video-size goes with --video");
        Capture.videoLayout = FitVideoFrame(Capture.opt.size.width, Capture.opt.size.height,
                                            Capture.opt.videoWidth, Capture.opt.videoHeight);
        if (Capture.videoLayout.factor < 1) Usage("--video-size is smaller than the show (--size)");
    }
}

// Whether path can be written: an existing file is opened for writing
// without truncating it, a new one is made and removed again. Prints the
// reason when not.
static bool CanWrite(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r+b");
    bool made = false;
    if (!f && errno == ENOENT) {
        f = fopen(path.c_str(), "wb");
        made = f != nullptr;
    }
    if (!f) {
        fprintf(stderr, "vormark-capture: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    fclose(f);
    if (made) remove(path.c_str());
    return true;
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
    Capture.videoTemp = base + ".mp4";
    char cmd[1024];
    if (Capture.opt.videoWidth) {
        // For uploading: a quality a video site's re-encoding does not ruin,
        // tagged BT.709 as players assume for HD frames.
        Capture.videoFrame.assign((size_t)Capture.opt.videoWidth * Capture.opt.videoHeight, 0);
        fprintf(stderr, "vormark-capture: %dx%d show enlarged %dx into a %dx%d frame at (%d, %d)\n",
                Capture.opt.size.width, Capture.opt.size.height, Capture.videoLayout.factor,
                Capture.opt.videoWidth, Capture.opt.videoHeight, Capture.videoLayout.left, Capture.videoLayout.top);
        snprintf(cmd, sizeof(cmd),
                 "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s %dx%d -r %d -i - "
                 "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=1 "
                 "-colorspace bt709 -color_primaries bt709 -color_trc bt709 "
                 "-c:v libx264 -preset medium -crf 16 -pix_fmt yuv420p %s",
                 Capture.opt.videoWidth, Capture.opt.videoHeight, Capture.opt.fps,
                 QuoteArgument(Capture.videoTemp).c_str());
    } else {
        snprintf(cmd, sizeof(cmd),
                 "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s %dx%d -r %d -i - "
                 "-c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p %s",
                 Capture.opt.size.width, Capture.opt.size.height, Capture.opt.fps,
                 QuoteArgument(Capture.videoTemp).c_str());
    }
    Capture.videoPipe = OpenPipeTo(cmd);
    if (!Capture.videoPipe) {
        fprintf(stderr, "vormark-capture: cannot start ffmpeg\n");
        exit(1);
    }
}

// Puts the soundtrack under the frames: silence for the frames before the
// music started, then the music as played.
static int FinishVideo() {
    if (ClosePipe(Capture.videoPipe) != 0) {
        fprintf(stderr, "vormark-capture: ffmpeg failed to encode the frames\n");
        return 1;
    }
    Capture.videoPipe = nullptr;
    std::string wavTemp = Capture.videoTemp + ".wav";
    std::vector<int16_t> audio((size_t)(Capture.silentVideoFrames * MusicSampleRate / Capture.opt.fps) * 2, 0);
    audio.insert(audio.end(), Capture.soundtrack.begin() + (std::ptrdiff_t)Capture.soundtrackFrom,
                 Capture.soundtrack.end());
    if (!WriteWav(wavTemp.c_str(), audio.data(), audio.size() / 2, MusicSampleRate)) {
        fprintf(stderr, "vormark-capture: cannot write %s\n", wavTemp.c_str());
        return 1;
    }
    std::string cmd = "ffmpeg -loglevel error -y -i " + QuoteArgument(Capture.videoTemp) + " -i " +
                      QuoteArgument(wavTemp) + " -c:v copy -c:a aac -b:a " +
                      (Capture.opt.videoWidth ? "320k -movflags +faststart" : "192k") + " -shortest " +
                      QuoteArgument(Capture.opt.video);
    int rc = RunCommand(cmd);
    remove(Capture.videoTemp.c_str());
    remove(wavTemp.c_str());
    if (rc != 0) {
        fprintf(stderr, "vormark-capture: ffmpeg could not write %s\n", Capture.opt.video.c_str());
        return 1;
    }
    fprintf(stderr, "vormark-capture: wrote %s\n", Capture.opt.video.c_str());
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
    if (!Capture.soundtrack.empty() && (Capture.opt.from >= 0 || Capture.opt.part))
        printf("seek_ms %.1f\n", Seek.seconds * 1000.0);
    printf("threads %d\n", WorkerCount());
    printf("memcpy_ms %.4f\n", FrameCopyMs(Screen.width, Screen.height));
    for (int p = 0; p < kPartSlots; p++) {
        const std::vector<double>& ms = Capture.partMs[p];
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

// --from or --part, at the show's start: the seek ticks the music up to the
// first frame to give (driver/seek.h), which is then drawn and given as the
// frame of its number. Past the show's end the command line was wrong: the
// capture ends with status 2 and nothing written. Returns 0 when --seconds
// ends the run before that frame.
static bool StartAtSeekTarget() {
    SeekTarget target;
    if (Capture.opt.part)
        target.part = Capture.opt.part;
    else
        target.showFrame = ShowFrameAt(Capture.opt.from, Capture.opt.fps);
    int64_t silentFrames = Capture.frameNumber;
    if (!SeekLockStep(target)) {
        double end = (double)LockStep.musicFrames / Capture.opt.fps;
        if (Capture.opt.part)
            fprintf(stderr, "vormark-capture: --part %d: the show ended at %.2f s without part %d\n",
                    Capture.opt.part, end, Capture.opt.part);
        else
            fprintf(stderr, "vormark-capture: --from %.3f is past the show's end (%.2f s)\n", Capture.opt.from,
                    end);
        if (Capture.videoPipe) {
            ClosePipe(Capture.videoPipe);
            remove(Capture.videoTemp.c_str());
        }
        fflush(stdout);
        _Exit(2);
    }
    int64_t first = LockStep.musicFrames - 1;  // the target frame, ticked
    Capture.frameNumber = silentFrames + first;
    Capture.soundtrackFrom = (size_t)(first * MusicSampleRate / Capture.opt.fps) * 2;
    Capture.writing = true;
    fprintf(stderr, "vormark-capture: from frame %lld (show time %.3f s, part %d %s), reached in %.0f ms\n",
            (long long)Capture.frameNumber, (double)first / Capture.opt.fps, CurrentPart.load(),
            PartName(CurrentPart.load()), Seek.seconds * 1000.0);
    if (Capture.opt.seconds >= 0 && (double)first >= Capture.opt.seconds * Capture.opt.fps) return false;
    int part = CurrentPart.load();
    if (!FinishTickedFrame()) return false;
    Capture.partMs[PartSlot(part)].push_back(FrameDrawSeconds * 1000.0);
    return true;
}

int main(int argc, char** argv) {
    ParseOptions(argc, argv);
    MessageBoxesEnabled = 0;
    ScreenWidth = Capture.opt.size.width;
    ScreenHeight = Capture.opt.size.height;
    Capture.progressOnTerminal = StderrIsTerminal();
    if (!Capture.opt.framesDir.empty()) {
        if (!MakeFolders(Capture.opt.framesDir)) {
            fprintf(stderr, "vormark-capture: cannot make %s\n", Capture.opt.framesDir.c_str());
            return 1;
        }
    }
    // The files written at the end are tried now, not after the whole show.
    for (const std::string* out : {&Capture.opt.video, &Capture.opt.wav})
        if (!out->empty() && !CanWrite(*out)) return 1;
    if (!Capture.opt.video.empty()) OpenVideo();

    // The frames are drawn on every core and written on a thread of their
    // own (with one drawing thread, one after the other on this one).
    StartWorkers();
    bool writes = !Capture.opt.framesDir.empty() || Capture.videoPipe;
    if (!StartFrameWriter(WriteFrame, ScreenWidth, ScreenHeight, writes && WorkerCount() > 1)) {
        fprintf(stderr, "vormark-capture: cannot allocate the frame copies\n");
        return 1;
    }

    // The same steps as the demo; the music is rendered here, frame by frame.
    StartLockStep(Capture.opt.fps, &Capture.soundtrack);
    Capture.writing = Capture.opt.from < 0 && !Capture.opt.part;
    PresentHook = PresentFrame;

    bool haveMusic = false;
    // After the module has ended the show may not have reached its end
    // (a module without ten part changes): stop one second later.
    int64_t framesAfterEnd = 0;
    for (;;) {
        if (Demo.stage == DEMO_SHOW) {
            if (!Capture.musicStarted) {
                Capture.musicStarted = true;
                haveMusic = Demo.musicLoaded && MusicDurationSeconds() > 0.0;
                if (!haveMusic && Capture.opt.seconds < 0) {
                    fprintf(stderr, "vormark-capture: %s, so the show never ends; give --seconds\n",
                            MusicProblem());
                    FinishFrameWriter();
                    return 1;
                }
                if (!haveMusic)
                    fprintf(stderr, "vormark-capture: %s; rendering without music\n", MusicProblem());
                if (!Capture.writing) {
                    // The seek's frames after the music's end count as the loop's own.
                    if (!StartAtSeekTarget()) break;
                    framesAfterEnd = Seek.framesAfterEnd;
                    continue;
                }
            }
            if (Capture.opt.seconds >= 0 && (double)LockStep.musicFrames >= Capture.opt.seconds * Capture.opt.fps) break;
            if (haveMusic && MusicFinished() && ++framesAfterEnd > Capture.opt.fps) {
                fprintf(stderr, "vormark-capture: the music ended before the show did\n");
                EndShow(Demo);
                break;
            }
        }
        int stage = Demo.stage;
        int part = CurrentPart.load();
        if (!DemoStep()) break;
        if (stage == DEMO_SHOW) {
            Capture.partMs[PartSlot(part)].push_back(FrameDrawSeconds * 1000.0);
            Progress(false);
        }
    }
    if (Demo.failed) {
        FinishFrameWriter();
        fprintf(stderr, "vormark-capture: %s\n", DemoFailureText(Demo));
        return 1;
    }
    if (Demo.exitStatus && Demo.exitStatus != kEmptyShowStatus) {
        // A scene description stopped the show (its message is out): the
        // capture ends as the demo does, with nothing written. An empty show
        // still writes what was asked for, below.
        FinishFrameWriter();
        if (Capture.videoPipe) {
            ClosePipe(Capture.videoPipe);
            remove(Capture.videoTemp.c_str());
        }
        fflush(stdout);
        _Exit(Demo.exitStatus);
    }
    FinishFrameWriter();
    Progress(true);

    // An empty show (3) still writes what was asked for.
    int rc = Demo.exitStatus;
    if (!Capture.opt.wav.empty() &&
        !WriteWav(Capture.opt.wav.c_str(), Capture.soundtrack.data() + Capture.soundtrackFrom,
                  (Capture.soundtrack.size() - Capture.soundtrackFrom) / 2, MusicSampleRate)) {
        fprintf(stderr, "vormark-capture: cannot write %s\n", Capture.opt.wav.c_str());
        rc = 1;
    }
    if (Capture.videoPipe && FinishVideo() != 0) rc = 1;
    if (Capture.opt.digest) PrintPartDigests();
    if (Capture.opt.stats) PrintStats();
    fflush(stdout);
    // Like the demo, end without tearing the loaded show down.
    _Exit(rc);
}
