/*
 * Changes the current directory with drive error boxes suppressed, adding the path to an Exception
 * that passes through.
 */
#include "platform/win/BrowserPaths.h"

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"

namespace plat {

void EnterDirectory(const std::wstring& dir) {
    QuietDriveErrors quiet;
    try {
        SetCurrentDir(dir);
    } catch (Exception& e) {
        e.AddDetail(dir);
        throw;
    }
}

}  // namespace plat
