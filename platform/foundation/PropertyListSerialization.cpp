// Property-list files and bytes: which form the bytes are in, and files written atomically.
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyListFormats.h"

#include <limits>

namespace foundation {

// Reads property lists from bytes or a file and writes them back in the binary or XML form. A read
// refuses empty or oversized input, then takes the binary form when the bytes begin "bplist00", or
// else the XML form when looksLikeXML accepts them; anything else is refused. readFile passes a
// regular file's bytes, limited to kMaxFileBytes, down the same path. The result's format is set
// only when a value was read. writeFile serializes through dataWithPropertyList first and writes
// the file atomically only after that succeeds.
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
        // A binary read that fails is not retried as XML; its error stands.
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
        // A file that cannot be read reports the file layer's error, with no format or value.
        result.error = std::move(contents.error);
        return result;
    }
    return propertyListWithData(*contents.bytes);
}

std::optional<std::string> PropertyListSerialization::dataWithPropertyList(const PropertyList& value,
                                                                         PropertyListFormat format,
                                                                         std::string* error) {
    // The writers always get a string, so callers may pass a null `error`; it is copied out only
    // on failure.
    std::string err;
    std::optional<std::string> out = format == PropertyListFormat::xml ? propertylist::writeXMLPropertyList(value, err)
                                                                       : propertylist::writeBinaryPropertyList(value, err);
    if (!out && error) *error = err;
    return out;
}

bool PropertyListSerialization::writeFile(const std::filesystem::path& path, const PropertyList& value,
                                          PropertyListFormat format, std::string* error) {
    auto bytes = dataWithPropertyList(value, format, error);
    // Nothing is written when serialization fails, so an existing file keeps its contents.
    if (!bytes) return false;
    return writeFileAtomically(path, *bytes, error);
}

}  // namespace foundation
