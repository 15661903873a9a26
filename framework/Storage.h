#pragma once

#include "framework/XmlFile.h"

namespace Tarn {

// The framework's file interface. Files are opened by UTF-8 path and then named by integer
// handles from 1 upwards; no valid handle is 0. Every operation answers 0 for success and 1
// for failure, except getSize.
class Storage {
public:
    // Open modes. The low four bits say how the file is accessed, the next four what happens
    // to it; a mode with either group empty is refused, and only these three are accepted.
    static constexpr int kReadOnly = 0x11;  // read, binary; the file must exist
    static constexpr int kReadWrite = 0x12; // read and write, binary; the file must exist
    static constexpr int kCreate = 0x22;    // read and write, binary; created or emptied

    virtual ~Storage() = default;
    // Paths are used unchanged: relative ones against the current working folder.
    virtual int open(const char* path, int mode, int* handle) = 0;
    // Succeeds only when exactly count bytes were read from the current position.
    virtual int read(int handle, void* buffer, int count) = 0;
    // Succeeds only when exactly count bytes were written.
    virtual int write(int handle, const void* buffer, int count) = 0;
    // The handle is gone afterwards, even when closing reported an error.
    virtual int close(int handle) = 0;
    // The file's length in bytes, or -1 for an unknown handle; the position stays where it is.
    virtual int getSize(int handle) = 0;
};

// The XML reader's file hooks over the environment's storage. storageOpen answers the handle
// of the file opened read-only, or 0; storageRead answers 1 when exactly count bytes were read
// and 0 otherwise (the reverse of the storage's own result).
int storageOpen(const char* path);
int storageSize(int handle);
int storageRead(int handle, void* buffer, int count);
int storageClose(int handle);

// The four hooks above, for setXmlFileHooks.
XmlFileHooks storageXmlFileHooks();

} // namespace Tarn
