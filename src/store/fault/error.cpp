#include "store/fault/error.h"

#include "store/text/path_text.h"
namespace larkspan::store {

Error::Error(Fault fault) : fault_(std::move(fault)) {
    summary_ = "fault " + std::to_string(fault_.index());
}

}  // namespace larkspan::store
