#include "tools/capture/host_shell.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

bool MakeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

#ifdef _WIN32

std::string TemporaryName(const char* stem) {
    char folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof(folder), folder);
    if (n == 0 || n > sizeof(folder)) return std::string();
    // Makes the file so that the name is ours; the caller adds an extension.
    if (!GetTempFileNameA(folder, stem, 0, name)) return std::string();
    DeleteFileA(name);
    return name;
}

// cmd /c drops the first and the last quote of a line that starts with one:
// the line goes in one more pair.
int RunCommand(const std::string& command) { return system(("\"" + command + "\"").c_str()); }

bool HaveProgram(const char* name) { return RunCommand(std::string("where /q ") + name) == 0; }

// cmd.exe: in double quotes, with no way to escape one inside; a path cannot
// hold one anyway.
std::string QuoteArgument(const std::string& arg) { return "\"" + arg + "\""; }

FILE* OpenPipeTo(const std::string& command) {
    return _popen(("\"" + command + "\"").c_str(), "wb");
}

int ClosePipe(FILE* pipe) { return _pclose(pipe); }

bool StderrIsTerminal() { return _isatty(2) != 0; }

#else

std::string TemporaryName(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) return std::string();
    close(fd);
    unlink(pattern.c_str());
    return pattern;
}

int RunCommand(const std::string& command) { return system(command.c_str()); }

bool HaveProgram(const char* name) {
    return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// sh: single quotes, each ' inside written as '\''.
std::string QuoteArgument(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

FILE* OpenPipeTo(const std::string& command) { return popen(command.c_str(), "w"); }

int ClosePipe(FILE* pipe) { return pclose(pipe); }

#ifdef __EMSCRIPTEN__
// Under node, isatty answers for the emulated stream, which is a terminal
// even when node's stderr goes to a file: node itself knows.
bool StderrIsTerminal() {
    return EM_ASM_INT({
        return typeof process !== 'undefined' && process.stderr && process.stderr.isTTY ? 1 : 0;
    }) != 0;
}
#else
bool StderrIsTerminal() { return isatty(2) != 0; }
#endif

#endif
