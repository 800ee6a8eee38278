// XML documents whose content lives in attributes (the object store's model, say), read through
// expat into a tree of elements. Reading never throws and never trusts its input: a document that
// is not well-formed, not valid in its encoding (UTF-8 unless its declaration names another that
// expat knows), nested deeper than the caller allows, or that declares or refers to entities other
// than XML's own is refused with a reason, so nothing is ever fetched or grown from a definition.
// Text between elements is not kept. Values are plain; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

struct XMLElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::vector<XMLElement> children;

    // The attribute's value, or nothing.
    const std::string* attribute(std::string_view key) const;
    std::string attributeOr(std::string_view key, std::string fallback = {}) const;
};

struct XMLElementTree {
    std::optional<XMLElement> root;
    std::string error;  // why nothing was read, with the line
};

// The document's root element; `maxDepth` levels of elements below it at most.
XMLElementTree readXMLElementTree(std::string_view text, size_t maxDepth);

}  // namespace foundation
