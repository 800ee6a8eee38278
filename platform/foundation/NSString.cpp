#include "platform/foundation/NSString.h"

#include "platform/foundation/FormatSpecifier.h"

namespace foundation {

FormatArg::FormatArg(const NSNumber& n) : value_(n.has_value() ? n.stringValue() : std::string("(null)")) {
    switch (n.kind()) {
    case NSNumber::Kind::integer:
    case NSNumber::Kind::boolean: value_ = n.integerValue(); break;
    case NSNumber::Kind::real: value_ = n.doubleValue(); break;
    case NSNumber::Kind::absent: break;
    }
}

std::string stringWithFormat(std::string_view format, std::vector<FormatArg> args) {
    return formatWithArguments(format, args, ".");
}

}  // namespace foundation
