// The content hash is XXH3-128 exactly, as `xxhsum -H2` prints it (so that a user can
// check a backup with it), whichever form of it this processor runs, and however the
// bytes are cut into pieces.
#include "store/tree/content_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace larkspan::store {
namespace {

// Byte i is (31 i + 7) mod 251: no period that lines up with the hash's blocks.
std::vector<char> pattern(std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    }
    return bytes;
}

// Lengths on each side of the hash's own thresholds: short inputs, the 240-byte end of
// its middle form, one block past 1,024 bytes, and many blocks with a remainder.
struct Known {
    std::size_t size;
    const char* xxhsum;  // `xxhsum -H2` of the pattern written to a file
};
constexpr Known known[] = {
    {0, "99aa06d3014798d86001c324468d497f"},    {3, "46f66cb93538156515f7093b173d005c"},
    {200, "7d5b21c921158e644ec0706f02ef2a5b"},  {241, "f91b3cb8ed0fa91a07525dbc14902c7f"},
    {1025, "a906cca0f6e772a7134c652ba3d6fb9e"}, {70000, "1d5d90ab487076ae36f746fc5f54ccbc"},
};

TEST(ContentHash, IsWhatXxhsumPrintsWhateverThePiecesAre) {
    for (const auto& [size, expected] : known) {
        const std::vector<char> bytes = pattern(size);
        EXPECT_EQ(hash_text(hash_of(bytes)), expected) << size << " bytes at once";
        for (const std::size_t piece : {std::size_t{1}, std::size_t{100}, std::size_t{4097}}) {
            ContentHasher hasher;
            for (std::size_t at = 0; at < size; at += piece) {
                hasher.add(std::span<const char>(bytes).subspan(at, std::min(piece, size - at)));
            }
            EXPECT_EQ(hash_text(hasher.hash()), expected) << size << " bytes by " << piece;
        }
    }
}

TEST(ContentHash, TextReadsBackAndNothingElseReadsAsOne) {
    const ContentHash hash = hash_of(pattern(1025));
    EXPECT_EQ(parse_hash(hash_text(hash)), hash);
    for (const std::string text :
         {"", "a906cca0f6e772a7134c652ba3d6fb9", "A906CCA0F6E772A7134C652BA3D6FB9E",
          "a906cca0f6e772a7134c652ba3d6fb9g", "a906cca0f6e772a7134c652ba3d6fb9e0"}) {
        EXPECT_FALSE(parse_hash(text)) << text;
    }
}

}  // namespace
}  // namespace larkspan::store
