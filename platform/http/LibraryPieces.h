#pragma once
// A shared library opened one library at a time, the ones it needs first. While the loader maps
// and relocates libraries, glibc holds the lock that every new thread's TLS set-up takes: opened
// at once, libcurl and the thirty-odd libraries it pulls in hold it for 10-30 ms, and every
// thread started meanwhile waits for all of it. Opened piece by piece, such a thread waits for one
// library at most.
#include <string>
#include <vector>

namespace platform::http {

// The libraries `soname` needs, directly or through others, each listed after the ones it needs,
// and `soname` last, each once. Read from the files the loader's search path finds; a library
// whose file is not found or not readable is listed without its needs (the loader finds them when
// it opens it).
std::vector<std::string> NeededFirst(const std::string& soname);

// dlopen(soname, flags), each of its needs opened first on its own; what dlopen answers. A need
// that fails to open is left to the last open, which says why.
void* OpenPieceByPiece(const std::string& soname, int flags);

}  // namespace platform::http
