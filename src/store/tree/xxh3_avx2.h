#pragma once

// XXH3-128 compiled for processors with AVX2 (xxh3_avx2.cpp, built with those instructions
// allowed): about twice as fast as the form every x86-64 processor runs. Called only once
// the processor is known to have them. The includer includes xxhash.h first, as
// content_hash.cpp does, for the types.
namespace larkspan::store::avx2 {

void xxh3_128_update(XXH3_state_t* state, const void* bytes, size_t size);
XXH128_hash_t xxh3_128_digest(const XXH3_state_t* state);
XXH128_hash_t xxh3_128(const void* bytes, size_t size);

}  // namespace larkspan::store::avx2
