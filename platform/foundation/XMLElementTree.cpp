/*
 * Builds an element tree from XML through expat's callbacks. readXMLElementTree creates a parser,
 * points its callbacks at a TreeBuilder and parses the whole text in one call. start appends each
 * element under the innermost open element and pushes it; end pops it. A refusal from the builder
 * stops the parser, and its first reason is reported ahead of expat's own error. The tree is
 * handed out only when no error was recorded.
 */
#include "platform/foundation/XMLElementTree.h"

#include <expat.h>

#include <climits>

namespace foundation {

// Searches linearly in document order and returns the first attribute with the key.
const std::string* XMLElement::attribute(std::string_view key) const {
    for (const auto& a : attributes)
        if (a.first == key) return &a.second;
    return nullptr;
}

std::string XMLElement::attributeOr(std::string_view key, std::string fallback) const {
    const std::string* v = attribute(key);
    return v ? *v : fallback;
}

namespace {

class TreeBuilder {
public:
    TreeBuilder(XML_Parser parser, size_t maxDepth) : parser_(parser), maxDepth_(maxDepth) {}

    static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<TreeBuilder*>(data);
        // The root is checked while open_ is empty, and an element d levels below the root while
        // open_ holds d elements. With maxDepth 2, a great-grandchild of the root (3 > 2) is
        // refused.
        if (self->open_.size() > self->maxDepth_) return self->fail("elements nested too deeply");
        XMLElement element;
        element.name = name;
        // expat passes name and value in alternating slots, ending with a null pointer.
        for (size_t i = 0; attributes[i] != nullptr; i += 2) element.attributes.emplace_back(attributes[i], attributes[i + 1]);
        if (self->open_.empty()) {
            self->root_ = std::move(element);
            self->open_.push_back(&*self->root_);
        } else {
            auto& children = self->open_.back()->children;
            children.push_back(std::move(element));
            self->open_.push_back(&children.back());
        }
    }
    static void end(void* data, const XML_Char*) { static_cast<TreeBuilder*>(data)->open_.pop_back(); }
    static void entityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                                  const XML_Char*, const XML_Char*) {
        static_cast<TreeBuilder*>(data)->fail("entity declarations are not allowed");
    }
    static void skippedEntity(void* data, const XML_Char* name, int) {
        static_cast<TreeBuilder*>(data)->fail(std::string("unknown entity &") + name + ";");
    }

    // Only the first reason is kept, and later calls do nothing. XML_FALSE stops the parser for
    // good rather than suspending it.
    void fail(std::string why) {
        if (!error_.empty()) return;
        error_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }

    XML_Parser parser_;
    size_t maxDepth_;
    std::string error_;
    std::optional<XMLElement> root_;
    // The elements open at the moment, outermost first. A child is added to the last one only,
    // and only while it is open, so the pointers stay valid.
    std::vector<XMLElement*> open_;
};

}  // namespace

XMLElementTree readXMLElementTree(std::string_view text, size_t maxDepth) {
    XMLElementTree result;
    // XML_Parse takes the length as an int.
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        result.error = "document too large";
        return result;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        result.error = "out of memory";
        return result;
    }
    TreeBuilder builder(parser, maxDepth);
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, &TreeBuilder::start, &TreeBuilder::end);
    XML_SetEntityDeclHandler(parser, &TreeBuilder::entityDeclaration);
    XML_SetSkippedEntityHandler(parser, &TreeBuilder::skippedEntity);
    // Parameter entities are never parsed, so no external DTD subset is read.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    std::string error = builder.error_;
    if (status != XML_STATUS_OK && error.empty()) error = XML_ErrorString(XML_GetErrorCode(parser));
    if (!error.empty()) {
        // The line number is the one where the parser stopped.
        result.error = error + " (line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
    } else {
        result.root = std::move(builder.root_);
    }
    XML_ParserFree(parser);
    return result;
}

}  // namespace foundation
