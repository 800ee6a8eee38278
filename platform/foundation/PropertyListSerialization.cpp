// Property-list files and bytes: which form the bytes are in, and files written atomically.
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/PropertyListFormats.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <limits>

namespace foundation {

PropertyListReadResult PropertyListSerialization::propertyListWithData(std::string_view data) {
    PropertyListReadResult result;
    if (data.empty()) {
        result.error = "empty data";
        return result;
    }
    // Decoding to UTF-8 may triple the XML text, which expat takes in one int-sized piece.
    if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) {
        result.error = "data too large";
        return result;
    }
    if (data.starts_with("bplist00")) {
        result.value = propertylist::readBinaryPropertyList(data, result.error);
        if (result.value) result.format = PropertyListFormat::binary;
        return result;
    }
    if (!propertylist::looksLikeXML(data)) {
        result.error = "not a property list";
        return result;
    }
    result.value = propertylist::readXMLPropertyList(data, result.error);
    if (result.value) result.format = PropertyListFormat::xml;
    return result;
}

PropertyListReadResult PropertyListSerialization::readFile(const std::filesystem::path& path) {
    PropertyListReadResult result;
    auto contents = readRegularFile(path, kMaxFileBytes);
    if (!contents.bytes) {
        result.error = std::move(contents.error);
        return result;
    }
    return propertyListWithData(*contents.bytes);
}

std::optional<std::string> PropertyListSerialization::dataWithPropertyList(const PropertyList& value,
                                                                         PropertyListFormat format,
                                                                         std::string* error) {
    std::string err;
    std::optional<std::string> out = format == PropertyListFormat::xml ? propertylist::writeXMLPropertyList(value, err)
                                                                       : propertylist::writeBinaryPropertyList(value, err);
    if (!out && error) *error = err;
    return out;
}

bool PropertyListSerialization::writeFile(const std::filesystem::path& path, const PropertyList& value,
                                          PropertyListFormat format, std::string* error) {
    auto bytes = dataWithPropertyList(value, format, error);
    if (!bytes) return false;
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "cannot create " + tmp.string();
            return false;
        }
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            if (error) *error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace foundation
