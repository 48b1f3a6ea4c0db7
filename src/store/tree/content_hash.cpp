#include "store/tree/content_hash.h"

#include <array>
#include <memory>

// Compiled into this file: the program needs no library of it, on any system.
#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef LARKSPAN_XXH3_AVX2
#include "store/tree/xxh3_avx2.h"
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

// Each character's value as a hexadecimal digit as hash_text writes them, or 16.
constexpr std::array<std::uint8_t, 256> digit_values = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(16);
    for (int c = '0'; c <= '9'; ++c) {
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    }
    return values;
}();

}  // namespace

void append_hash_text(std::string& text, const ContentHash& hash) {
    static constexpr char digits[] = "0123456789abcdef";
    char written[32];
    for (int i = 0; i < 8; ++i) {
        const auto high = static_cast<unsigned>(hash.high >> (56 - 8 * i)) & 0xffu;
        const auto low = static_cast<unsigned>(hash.low >> (56 - 8 * i)) & 0xffu;
        written[2 * i] = digits[high >> 4];
        written[2 * i + 1] = digits[high & 0xf];
        written[16 + 2 * i] = digits[low >> 4];
        written[16 + 2 * i + 1] = digits[low & 0xf];
    }
    text.append(written, sizeof written);
}

std::string hash_text(const ContentHash& hash) {
    std::string text;
    append_hash_text(text, hash);
    return text;
}

std::optional<ContentHash> parse_hash(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    // Every digit read before any is judged: a manifest holds one hash per file.
    std::uint8_t any = 0;
    const auto half = [&text, &any](std::size_t from) {
        std::uint64_t value = 0;
        for (std::size_t i = from; i < from + 16; ++i) {
            const std::uint8_t digit = digit_values[static_cast<unsigned char>(text[i])];
            any |= digit;
            value = (value << 4) | (digit & 0xfu);
        }
        return value;
    };
    const ContentHash hash{half(0), half(16)};
    if ((any & 16) != 0) {
        return std::nullopt;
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
