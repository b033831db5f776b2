// What the offline renderer needs from the system it runs on: folders, a
// temporary file name, a program found on the PATH and a pipe into it, and
// whether stderr is a terminal. POSIX shells and Windows' cmd.exe quote and
// find programs differently; the capture itself stays the same everywhere.
#pragma once
#include <cstdio>
#include <string>

// Makes the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// A new file name in the system's temporary folder (nothing left there).
// Empty when none could be made.
std::string TemporaryName(const char* stem);

// Runs a command line through the system's shell; its exit status.
int RunCommand(const std::string& command);

// Whether the command line finds the program.
bool HaveProgram(const char* name);

// One argument quoted for the system's command line.
std::string QuoteArgument(const std::string& arg);

// A pipe into the command's standard input that passes bytes unchanged (on
// Windows a pipe is text mode unless asked for binary); closed with
// ClosePipe, which gives the command's status.
FILE* OpenPipeTo(const std::string& command);
int ClosePipe(FILE* pipe);

bool StderrIsTerminal();
