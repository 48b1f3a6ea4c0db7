#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What a file holds, in 128 bits (XXH3-128): the same bytes always give the same hash, and
// damage to any of them gives another. Fast enough to be hashed as it is copied.
namespace larkspan::store {

struct ContentHash {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const ContentHash&) const = default;
};

// The hash as 32 lower-case hexadecimal digits, in the order `xxhsum -H2` prints it.
std::string hash_text(const ContentHash& hash);
// The same added to the end of `text`.
void append_hash_text(std::string& text, const ContentHash& hash);
// The hash hash_text wrote; nothing for any other text.
std::optional<ContentHash> parse_hash(std::string_view text);

// Hashes bytes given piece by piece, in order.
class ContentHasher {
  public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void add(std::span<const char> bytes);
    // The hash of every byte added so far.
    ContentHash hash() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The hash of `bytes` at once.
ContentHash hash_of(std::span<const char> bytes);

}  // namespace larkspan::store
