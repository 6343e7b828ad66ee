/*
 * Opens the text files' handles and writes byte blocks to them in full, reporting failure by an
 * invalid handle or a code.
 */
#include "platform/io/TextFormat.h"

#include <windows.h>

#include <algorithm>

#include "platform/io/IoError.h"
#include "platform/io/LongPath.h"

namespace plat {

UniqueFile OpenTextHandle(const std::wstring& name, unsigned long access, unsigned long disposition) {
    return UniqueFile(CreateFileW(SystemName(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

unsigned long WriteAllTo(void* file, const char* data, std::size_t size) {
    while (size > 0) {
        // WriteFile counts in 32 bits, so 3 GiB needs at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(file, data, chunk, &put, nullptr)) return LastErrorOr(ERROR_WRITE_FAULT);
        if (put == 0) return ERROR_DISK_FULL;
        // A write may take only part of the chunk; the next pass starts at the first byte not
        // taken.
        data += put;
        size -= put;
    }
    return 0;
}

}  // namespace plat
