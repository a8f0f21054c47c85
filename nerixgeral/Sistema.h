#pragma once
// The POSIX file calls the stock uses, also on Windows through the C runtime of mingw-w64: there
// every file is opened in binary mode and not inherited by child processes (O_CLOEXEC).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <unistd.h>
#ifndef O_CLOEXEC
#define O_CLOEXEC (O_BINARY | O_NOINHERIT)
#endif
#else
#include <unistd.h>
#endif
