#include "store/content_hash.h"

#include <memory>

// Compiled into this file: the program needs no library of it, on any system.
#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef LARKSPAN_XXH3_AVX2
#include "store/xxh3_avx2.h"
#endif

namespace larkspan::store {

namespace {

// The form of XXH3-128 this processor runs fastest: the steps that depend on its vector
// instructions. Starting a hash does not.
struct Xxh3 {
    void (*update)(XXH3_state_t* state, const void* bytes, size_t size);
    XXH128_hash_t (*digest)(const XXH3_state_t* state);
    XXH128_hash_t (*once)(const void* bytes, size_t size);
};

Xxh3 choose_xxh3() {
#ifdef LARKSPAN_XXH3_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return {avx2::xxh3_128_update, avx2::xxh3_128_digest, avx2::xxh3_128};
    }
#endif
    return {[](XXH3_state_t* state, const void* bytes, size_t size) {
                XXH3_128bits_update(state, bytes, size);
            },
            [](const XXH3_state_t* state) { return XXH3_128bits_digest(state); },
            [](const void* bytes, size_t size) { return XXH3_128bits(bytes, size); }};
}

const Xxh3& xxh3() {
    static const Xxh3 chosen = choose_xxh3();
    return chosen;
}

ContentHash from(const XXH128_hash_t& hash) {
    return {hash.high64, hash.low64};
}

int digit_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string hash_text(const ContentHash& hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[static_cast<std::size_t>(15 - i)] = digits[(hash.high >> (4 * i)) & 0xf];
        text[static_cast<std::size_t>(31 - i)] = digits[(hash.low >> (4 * i)) & 0xf];
    }
    return text;
}

std::optional<ContentHash> parse_hash(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    ContentHash hash;
    for (std::size_t i = 0; i < 32; ++i) {
        const int value = digit_value(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        std::uint64_t& half = i < 16 ? hash.high : hash.low;
        half = (half << 4) | static_cast<std::uint64_t>(value);
    }
    return hash;
}

// xxHash's state, at the 64-byte boundary it needs, inside an allocation of ordinary
// alignment: one asked for with that alignment takes the allocator's slow path, and a
// hasher is made for every file copied.
struct ContentHasher::State {
    unsigned char room[sizeof(XXH3_state_t) + alignof(XXH3_state_t) - 1];
    XXH3_state_t* xxh;

    State() {
        void* start = room;
        std::size_t space = sizeof room;
        xxh = static_cast<XXH3_state_t*>(
            std::align(alignof(XXH3_state_t), sizeof(XXH3_state_t), start, space));
    }
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    XXH3_128bits_reset(state_->xxh);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::add(std::span<const char> bytes) {
    xxh3().update(state_->xxh, bytes.data(), bytes.size());
}

ContentHash ContentHasher::hash() const {
    return from(xxh3().digest(state_->xxh));
}

ContentHash hash_of(std::span<const char> bytes) {
    return from(xxh3().once(bytes.data(), bytes.size()));
}

}  // namespace larkspan::store
