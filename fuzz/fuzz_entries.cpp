#include "fuzz/fuzz_entries.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "driver/xm_sync.h"
#include "media/datapack.h"
#include "media/memfile.h"
#include "media/png.h"
#include "scene/scene.h"

namespace {

std::string ScratchDir = "/tmp";

// A MemFile holding a malloc'd copy of the bytes, as the data pack makes it.
MemFile MakeFile(const char* name, const uint8_t* data, size_t size) {
    MemFile file;
    snprintf(file.name, sizeof(file.name), "%s", name);
    if (size == 0) return file;
    file.data = (unsigned char*)malloc(size);
    memcpy(file.data, data, size);
    file.size = (int)size;
    return file;
}

// The scratch file of this process (several fuzzers may share the folder).
std::string ScratchPath(const char* what) {
    return ScratchDir + "/vormark-fuzz-" + std::to_string(getpid()) + "-" + what;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

// Takes the global data pack's archive aside so that an entry can open its
// own, and puts it back afterwards.
struct PackSwap {
    void* zip = Pack.zip;
    int isOpen = Pack.isOpen;
    PackSwap() {
        Pack.zip = nullptr;
        Pack.isOpen = 0;
    }
    ~PackSwap() {
        if (Pack.zip) unzClose((unzFile)Pack.zip);
        Pack.zip = zip;
        Pack.isOpen = isOpen;
    }
};

}  // namespace

void SetFuzzScratchDir(const char* dir) { ScratchDir = dir; }

int FuzzDataPack(const uint8_t* data, size_t size) {
    MessageBoxesEnabled = 0;
    std::string path = ScratchPath("pack.zip");
    if (!WriteFile(path, data, size)) return 0;
    {
        DataPack pack;
        if (pack.Open(path.c_str())) {
            // Every entry the central directory lists, by its stored name.
            std::vector<std::string> names;
            unzFile z = (unzFile)pack.zip;
            for (int r = unzGoToFirstFile(z); r == UNZ_OK && names.size() < 64;
                 r = unzGoToNextFile(z)) {
                // minizip leaves a name that fills the buffer unterminated.
                char name[256] = {};
                unz_file_info info;
                if (unzGetCurrentFileInfo(z, &info, name, sizeof(name) - 1, nullptr, 0, nullptr,
                                          0) != UNZ_OK)
                    break;
                names.push_back(name);
            }
            names.push_back("demo03b.xm");
            names.push_back("LOAD.PNG");
            for (const std::string& n : names) {
                MemFile f = pack.Load(n.c_str());
                // Touch every byte handed out: a short read must not leave
                // uninitialised or missing bytes behind size.
                unsigned sum = 0;
                for (int i = 0; i < f.size; i++) sum += f.data[i];
                if (f.size > 0 && !f.data) abort();
                (void)sum;
                FreeMemFile(f);
            }
        }
    }
    unlink(path.c_str());
    return 0;
}

int FuzzMemLine(const uint8_t* data, size_t size) {
    const int sizes[] = {1, 2, 7, 64, 1024};
    for (int count : sizes) {
        MemFile file = MakeFile("fuzz.txt", data, size);
        std::vector<char> buffer((size_t)count);
        int length = 0, lines = 0;
        while (ReadMemLine(file, buffer.data(), count, length)) {
            if (length < 0 || length >= count) abort();
            if (strlen(buffer.data()) > (size_t)length) abort();
            if (++lines > (int)size + 1) abort();  // every line consumes a byte
        }
        if (file.pos < 0 || file.pos > file.size) abort();
        FreeMemFile(file);
    }
    return 0;
}

int FuzzPNG(const uint8_t* data, size_t size) {
    MessageBoxesEnabled = 0;
    MemFile file = MakeFile("fuzz.png", data, size);
    Image image = DecodePNG(file);
    if (image.pixels) {
        // Read every pixel: the decoder must have written all of them.
        uint32_t sum = 0;
        for (long i = 0; i < (long)image.width * image.height; i++) sum += image.pixels[i];
        (void)sum;
        FreeImage(image);
    } else {
        FreeMemFile(file);  // a refused file stays with the caller
    }
    return 0;
}

int FuzzLWO2(const uint8_t* data, size_t size) {
    MessageBoxesEnabled = 0;
    Scene scene;
    Mesh* mesh = scene.AddMesh();
    LWO2Summary summary;
    if (mesh->LoadLWO2(MakeFile("fuzz.lwo", data, size), &summary)) {
        // Every corner must name a vertex of the mesh.
        for (int t = 0; t < mesh->triangleCount; t++)
            for (int c = 0; c < 3; c++) {
                int i = mesh->triangles[t].index[c];
                if (i < 0 || i >= mesh->vertexCount) abort();
            }
        for (int s = 0; s < kMaxSurfaces; s++)
            for (int k = 0; k < mesh->surfaceTriangleCount[s]; k++) {
                int t = mesh->surfaceTriangles[s][k];
                if (t < 0 || t >= mesh->triangleCount) abort();
            }
        scene.BindSurfaces(mesh);
    }
    return 0;
}

int FuzzMotion(const uint8_t* data, size_t size) {
    MessageBoxesEnabled = 0;
    SceneObject object;
    if (object.LoadMotion(MakeFile("fuzz.mot", data, size))) {
        for (float clock : {0.0f, 0.5f, 1.0f, 7.0f, 100.0f}) object.Advance(clock);
    }
    return 0;
}

namespace {

// "xml text\n@@name\ncontent\n@@name2\ncontent..." into the description
// (with its last line feed) and the named files (without the line feed that
// starts the next mark).
struct BundleFile {
    std::string name;
    const uint8_t* data;
    size_t size;
};

void SplitBundle(const uint8_t* data, size_t size, size_t& xmlSize,
                 std::vector<BundleFile>& files) {
    static const char kMark[] = "\n@@";
    const uint8_t* end = data + size;
    auto find = [&](const uint8_t* from) {
        const uint8_t* p = (const uint8_t*)memmem(from, (size_t)(end - from), kMark, 3);
        return p ? p : end;
    };
    const uint8_t* mark = find(data);
    xmlSize = (size_t)(mark - data) + (mark < end ? 1 : 0);  // keep the line feed
    while (mark < end && files.size() < 16) {
        const uint8_t* nameStart = mark + 3;
        const uint8_t* nl = (const uint8_t*)memchr(nameStart, '\n', (size_t)(end - nameStart));
        if (!nl) break;
        const uint8_t* next = find(nl);
        BundleFile f;
        f.name.assign((const char*)nameStart, (size_t)(nl - nameStart));
        f.data = nl + 1;
        f.size = next > nl ? (size_t)(next - nl - 1) : 0;  // up to the next mark's line feed
        files.push_back(f);
        mark = next;
    }
}

}  // namespace

int FuzzSceneXML(const uint8_t* data, size_t size) {
    MessageBoxesEnabled = 0;
    size_t xmlSize = 0;
    std::vector<BundleFile> files;
    SplitBundle(data, size, xmlSize, files);

    // The named files go into a stored zip archive that the data pack opens.
    std::string path = ScratchPath("scene.zip");
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return 0;
    for (const BundleFile& f : files) {
        if (f.name.empty() || f.name.size() > 31) continue;
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zip, f.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0,
                                0) != ZIP_OK)
            continue;
        zipWriteInFileInZip(zip, f.data, (unsigned)f.size);
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);

    {
        PackSwap swap;
        Pack.Open(path.c_str());
        Scene scene;
        XmlError error = scene.LoadXML(MakeFile("fuzz.xml", data, xmlSize), 0.5f);
        if (error.kind == XML_NO_ERROR) {
            scene.timeStep = 1.0f / 30;
            for (int i = 0; i < 3; i++) scene.Update();
        } else if (!error.text[0] || strcmp(error.file, "fuzz.xml") != 0) {
            abort();  // a refusal always names the description and says why
        }
        // After an error the demo ends with its message; the scene is released.
    }
    unlink(path.c_str());
    return 0;
}

int FuzzXMSync(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    XMSyncTable table;
    const char* error = nullptr;
    if (ReadXMSyncs(bytes.data(), (int)bytes.size(), table, &error)) {
        if (bytes.size() != size) abort();
        for (const XMSync& s : table.played) {
            if (s.value < 0 || s.value > 15) abort();
            table.Row(s.pattern, s.row);
        }
    } else if (!error) {
        abort();  // a refusal always says why
    }
    return 0;
}
