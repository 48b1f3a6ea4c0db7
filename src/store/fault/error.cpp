#include "store/fault/error.h"

#include "store/text/path_text.h"

namespace larkspan::store {

Error::Error(Fault fault, std::filesystem::path path, std::filesystem::path other,
             std::error_code code)
    : fault(fault), path(std::move(path)), other(std::move(other)), code(code) {
    summary_ = "fault " + std::to_string(static_cast<int>(fault));
    if (!this->path.empty()) {
        summary_ += ": " + utf8(this->path);
    }
    if (!this->other.empty()) {
        summary_ += ", " + utf8(this->other);
    }
    if (code) {
        summary_ += " (" + code.message() + ")";
    }
}

}  // namespace larkspan::store
