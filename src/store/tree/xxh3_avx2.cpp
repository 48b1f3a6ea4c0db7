// Built with AVX2 allowed, so everything here may use it: this file holds nothing but the
// hash, whose every function is private to it, and no C++ header, so that no shared inline
// function is compiled here for processors that do not have it.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "store/tree/xxh3_avx2.h"

namespace larkspan::store::avx2 {

void xxh3_128_update(XXH3_state_t* state, const void* bytes, size_t size) {
    XXH3_128bits_update(state, bytes, size);
}

XXH128_hash_t xxh3_128_digest(const XXH3_state_t* state) {
    return XXH3_128bits_digest(state);
}

XXH128_hash_t xxh3_128(const void* bytes, size_t size) {
    return XXH3_128bits(bytes, size);
}

}  // namespace larkspan::store::avx2
