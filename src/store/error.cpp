#include "store/error.h"

namespace larkspan::store {

Error::Error(Fault fault) : fault_(std::move(fault)) {
    summary_ = "fault " + std::to_string(fault_.index());
}

}  // namespace larkspan::store
