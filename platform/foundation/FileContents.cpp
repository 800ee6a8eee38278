#include "platform/foundation/FileContents.h"

#include "platform/foundation/FileSystem.h"

namespace foundation {

FileContents readRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    return currentFileSystem()->readFile(path, maxBytes);
}

}  // namespace foundation
