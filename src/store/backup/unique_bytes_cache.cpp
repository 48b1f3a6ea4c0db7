#include "store/backup/unique_bytes_cache.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "store/backup/backup_totals.h"
#include "store/backup/manifest_file.h"
#include "store/backup/work_folders.h"
#include "store/fs/error_kinds.h"
#include "store/fs/small_file.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view first_line = "larkspan unique bytes 1";
// Far more than the lines of thousands of backups take.
constexpr std::size_t file_limit = 16 * 1024 * 1024;

// A backup's manifest as its figure was counted with.
struct Key {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const Key&) const = default;
};

// A listed backup as the file keeps it: its figure where it has a key, otherwise only its
// name (it is counted afresh every time).
struct Kept {
    std::optional<Key> key;
    std::uintmax_t unique = 0;
};
using KeptFigures = std::map<std::string, Kept>;  // by name, as exact UTF-8

struct Listed {
    std::string name;
    std::optional<Key> key;
};

std::optional<Key> key_of(FileSystem& fs, const Backup& backup) {
    if (!backup.made_by_program() || backup.manifest.kind != ManifestState::Kind::whole) {
        return std::nullopt;
    }
    const fs::path manifest = backup.path / manifest_name();
    const auto info = fs.status(manifest, false);
    const auto identity = fs.identity(manifest, false);
    if (!info || !info->regular || !identity) {
        return std::nullopt;
    }
    return Key{info->size, info->times.modified.seconds, info->times.modified.nanoseconds,
               identity->volume, identity->file};
}

// The names and keys of `backups`; nothing when a name cannot be kept in the file.
std::optional<std::vector<Listed>> listed_keys(FileSystem& fs, const std::vector<Backup>& backups) {
    std::vector<Listed> listed;
    for (const Backup& backup : backups) {
        auto name = exact_utf8(backup.name);
        if (!name || name->empty() || name->find_first_of("\r\n") != std::string::npos) {
            return std::nullopt;
        }
        listed.push_back({std::move(*name), key_of(fs, backup)});
    }
    return listed;
}

// Whether `kept` holds a figure for exactly the backups `listed`, each as it is now.
bool holds(const KeptFigures& kept, const std::vector<Listed>& listed) {
    if (kept.size() != listed.size()) {
        return false;
    }
    return std::all_of(listed.begin(), listed.end(), [&](const Listed& backup) {
        const auto found = kept.find(backup.name);
        return found != kept.end() && found->second.key == backup.key;
    });
}

// The names in the root that tell what its backups share: every name but the program's
// work files, except the folders of work in progress.
struct RootState {
    std::vector<fs::path::string_type> names;
    bool in_progress = false;
};

std::optional<RootState> root_state(FileSystem& fs, const fs::path& root) {
    const auto folder = fs.open_folder(root, true);
    if (!folder) {
        return std::nullopt;
    }
    const auto entries = fs.list(**folder);
    if (!entries) {
        return std::nullopt;
    }
    RootState state;
    for (const Entry& entry : *entries) {
        const bool in_progress = is_work_in_progress_name(entry.name);
        if (in_progress || !is_work_folder_name(entry.name)) {
            state.names.push_back(entry.name.native());
        }
        state.in_progress = state.in_progress || in_progress;
    }
    std::sort(state.names.begin(), state.names.end());
    return state;
}

template <class Number>
bool read_number(std::string_view& text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ') {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// One line: the figure (or "-"), the manifest's size, time and identity, then the name.
std::optional<std::pair<std::string, Kept>> read_line(std::string_view line) {
    Kept kept;
    bool counted = true;
    if (line.starts_with("- ")) {
        counted = false;
        line.remove_prefix(2);
    } else if (!read_number(line, kept.unique)) {
        return std::nullopt;
    }
    Key key;
    if (!read_number(line, key.size) || !read_number(line, key.seconds) ||
        !read_number(line, key.nanoseconds) || !read_number(line, key.volume) ||
        !read_number(line, key.file) || line.empty()) {
        return std::nullopt;
    }
    if (counted) {
        kept.key = key;
    }
    return std::pair{std::string(line), kept};
}

fs::path file_of(const fs::path& root, std::string_view word) {
    return root / unique_bytes_file_name(word);
}

// The figures kept for `word` under `root`; nothing when there are none, or the file is
// broken in any way.
std::optional<KeptFigures> read_kept(FileSystem& fs, const fs::path& root, std::string_view word) {
    const auto content = read_small_file(fs, file_of(root, word), file_limit);
    if (!content) {
        return std::nullopt;
    }
    std::string_view text = *content;
    if (!text.starts_with(first_line) || text.size() == first_line.size() ||
        text[first_line.size()] != '\n' || !text.ends_with('\n')) {
        return std::nullopt;
    }
    text.remove_prefix(first_line.size() + 1);
    KeptFigures kept;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        auto line = read_line(text.substr(0, end));
        if (!line || !kept.emplace(std::move(line->first), line->second).second) {
            return std::nullopt;
        }
        text.remove_prefix(end + 1);
    }
    return kept;
}

// Keeps `kept` for `word` under `root`, whole or not at all; a root that refuses it keeps
// none. A root without backups keeps no file either.
void write_kept(FileSystem& fs, const fs::path& root, std::string_view word,
                const KeptFigures& kept) {
    if (kept.empty()) {
        const auto info = fs.status(file_of(root, word), false);
        const auto folder = fs.open_folder(root, true);
        if (info && info->kind == EntryKind::file && folder) {
            (void)fs.remove(**folder, Entry{unique_bytes_file_name(word), EntryKind::file, *info});
        }
        return;
    }
    std::string text(first_line);
    text += '\n';
    for (const auto& [name, figure] : kept) {
        const Key key = figure.key.value_or(Key{});
        text += (figure.key ? std::to_string(figure.unique) : std::string("-")) + ' ' +
                std::to_string(key.size) + ' ' + std::to_string(key.seconds) + ' ' +
                std::to_string(key.nanoseconds) + ' ' + std::to_string(key.volume) + ' ' +
                std::to_string(key.file) + ' ' + name + '\n';
    }
    try {
        replace_file_content(fs, file_of(root, word), text);
    } catch (...) {
        // Read-only, full, or in the way: the next list counts again.
    }
}

std::uintmax_t count(FileSystem& fs, const Backup& backup) {
    return unique_bytes(fs, backup.path).value_or(0);
}

// Keeps `kept` when the root still holds what `state` says, and no work is in progress.
void write_if_unchanged(FileSystem& fs, const fs::path& root, std::string_view word,
                        const KeptFigures& kept, const RootState& state) {
    const auto now = root_state(fs, root);
    if (now && !now->in_progress && !state.in_progress && now->names == state.names) {
        write_kept(fs, root, word, kept);
    }
}

// A file of a backup with one other name: where it is and what it is.
struct SharedFile {
    fs::path rel_path;
    platform::FileIdentity identity;
};

// The files of the backup at `backup` that have exactly one other name; nothing when that
// cannot be told of every file. None for a link, whose deletion leaves every file's names.
std::optional<std::vector<SharedFile>> files_with_one_other_name(FileSystem& fs,
                                                                 const fs::path& backup) {
    const auto info = fs.status(backup, false);
    if (!info || info->kind != EntryKind::folder) {
        return info ? std::optional(std::vector<SharedFile>{}) : std::nullopt;
    }
    class Shared final : public TreeVisitor {
      public:
        Shared(FileSystem& fs, const fs::path& backup) : fs_(fs), backup_(backup) {}
        Next visit(const VisitedFolder& folder) override {
            const auto& entries = folder.listed->entries;
            for (std::size_t i = folder.first; i < folder.last; ++i) {
                if (!entries[i].is_file()) {
                    continue;
                }
                // Followed, as unique_bytes counts them, so every system tells the names.
                const auto file = fs_.status(*folder.listed->folder, entries[i].name, true);
                if (!file || file->links == 0) {
                    return fail();
                }
                if (!file->regular || file->links != 2) {
                    continue;
                }
                const fs::path rel = fs::path(join_text(folder.rel_path, entries[i].name));
                const auto identity = fs_.identity(backup_ / rel, false);
                if (!identity) {
                    return fail();
                }
                const std::lock_guard lock(mutex_);
                files.push_back({rel, *identity});
            }
            return Next::go_on;
        }
        Next unlisted(const UnlistedFolder&) override { return fail(); }

        std::mutex mutex_;
        std::vector<SharedFile> files;
        std::atomic<bool> failed = false;

      private:
        Next fail() {
            failed = true;
            return Next::stop;
        }
        FileSystem& fs_;
        const fs::path& backup_;
    };
    Shared shared(fs, backup);
    walk_tree(fs, backup, shared, {.threads = worker_count(fs)});
    if (shared.failed) {
        return std::nullopt;
    }
    return std::move(shared.files);
}

}  // namespace

fs::path unique_bytes_file_name(std::string_view word) {
    return fs::path(".larkspan-unique-bytes-" + std::string(word));
}

std::vector<std::uintmax_t> unique_bytes_of(FileSystem& fs, const fs::path& root,
                                            std::string_view word,
                                            const std::vector<Backup>& backups) noexcept {
    std::vector<std::uintmax_t> figures(backups.size(), 0);
    try {
        const auto before = root_state(fs, root);
        const auto listed = listed_keys(fs, backups);
        const auto kept = listed ? read_kept(fs, root, word) : std::nullopt;
        if (kept && holds(*kept, *listed)) {
            for (std::size_t i = 0; i < backups.size(); ++i) {
                figures[i] =
                    (*listed)[i].key ? kept->at((*listed)[i].name).unique : count(fs, backups[i]);
            }
            return figures;
        }
        KeptFigures fresh;
        for (std::size_t i = 0; i < backups.size(); ++i) {
            figures[i] = count(fs, backups[i]);
            if (listed) {
                fresh[(*listed)[i].name] = {(*listed)[i].key, figures[i]};
            }
        }
        if (listed && before) {
            write_if_unchanged(fs, root, word, fresh, *before);
        }
    } catch (...) {
        // No memory for a name: what is not counted counts 0.
    }
    return figures;
}

void note_backup_made(FileSystem& fs, const fs::path& root, std::string_view word,
                      const fs::path& made, const std::optional<fs::path>& linked_from) noexcept {
    try {
        const auto before = root_state(fs, root);
        if (!before || before->in_progress) {
            return;
        }
        const auto kept = read_kept(fs, root, word);
        const auto made_name = exact_utf8(made.filename());
        if (!kept || !made_name || kept->contains(*made_name)) {
            return;
        }
        const std::vector<Backup> backups = list_backups(fs, root, word);
        const auto listed = listed_keys(fs, backups);
        if (!listed) {
            return;
        }
        const auto linked_name =
            linked_from ? exact_utf8(linked_from->filename()) : std::optional<std::string>();
        // Every other backup as kept before this one was made.
        std::vector<Listed> others;
        std::copy_if(listed->begin(), listed->end(), std::back_inserter(others),
                     [&](const Listed& backup) { return backup.name != *made_name; });
        if (others.size() + 1 != listed->size() || !holds(*kept, others)) {
            return;
        }
        KeptFigures fresh;
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const Listed& backup = (*listed)[i];
            Kept figure{backup.key, 0};
            if (backup.key) {
                const bool changed = backup.name == *made_name || backup.name == linked_name;
                figure.unique = changed ? count(fs, backups[i]) : kept->at(backup.name).unique;
            }
            fresh[backup.name] = figure;
        }
        write_if_unchanged(fs, root, word, fresh, *before);
    } catch (...) {
        // The figures stay as they were, which no longer hold: the next list counts again.
    }
}

struct FiguresOnDeletion::State {
    fs::path root;
    std::string word;
    std::string name;
    fs::path::string_type native_name;
    RootState before;
    KeptFigures kept;
    std::vector<Backup> backups;
    std::vector<Listed> listed;
    std::vector<SharedFile> shared;
    std::vector<std::size_t> neighbours;  // the backups listed just before and after it
};

FiguresOnDeletion::FiguresOnDeletion(FileSystem& fs, const fs::path& root, std::string_view word,
                                     const fs::path& backup) noexcept
    : fs_(fs) {
    try {
        auto before = root_state(fs, root);
        if (!before || before->in_progress) {
            return;
        }
        auto kept = read_kept(fs, root, word);
        const auto name = exact_utf8(backup.filename());
        if (!kept || !name) {
            return;
        }
        std::vector<Backup> backups = list_backups(fs, root, word);
        const auto listed = listed_keys(fs, backups);
        if (!listed || !holds(*kept, *listed)) {
            return;
        }
        const auto at = std::find_if(listed->begin(), listed->end(),
                                     [&](const Listed& listed) { return listed.name == *name; });
        if (at == listed->end()) {
            return;
        }
        auto shared = files_with_one_other_name(fs, backup);
        if (!shared) {
            return;
        }
        auto state = std::make_unique<State>();
        const auto index = static_cast<std::size_t>(at - listed->begin());
        if (index > 0) {
            state->neighbours.push_back(index - 1);
        }
        if (index + 1 < backups.size()) {
            state->neighbours.push_back(index + 1);
        }
        state->root = root;
        state->word = std::string(word);
        state->name = *name;
        state->native_name = backup.filename().native();
        state->before = std::move(*before);
        state->kept = std::move(*kept);
        state->backups = std::move(backups);
        state->listed = std::move(*listed);
        state->shared = std::move(*shared);
        state_ = std::move(state);
    } catch (...) {
        state_.reset();
    }
}

FiguresOnDeletion::~FiguresOnDeletion() = default;

void FiguresOnDeletion::deleted() noexcept {
    if (!state_) {
        return;
    }
    try {
        State& state = *state_;
        auto expected = state.before.names;
        expected.erase(std::remove(expected.begin(), expected.end(), state.native_name),
                       expected.end());
        const auto after = root_state(fs_, state.root);
        if (!after || after->in_progress || after->names != expected) {
            return;  // the figures kept name it still, so they no longer hold
        }
        // Each file's other name is in a backup beside it, else nothing can be kept.
        std::set<std::size_t> changed;
        for (const SharedFile& file : state.shared) {
            const auto holder =
                std::find_if(state.neighbours.begin(), state.neighbours.end(), [&](std::size_t n) {
                    const auto identity =
                        fs_.identity(state.backups[n].path / file.rel_path, false);
                    return identity && *identity == file.identity;
                });
            if (holder == state.neighbours.end()) {
                return;
            }
            changed.insert(*holder);
        }
        KeptFigures fresh = std::move(state.kept);
        fresh.erase(state.name);
        for (const std::size_t n : changed) {
            if (state.listed[n].key) {
                fresh[state.listed[n].name].unique = count(fs_, state.backups[n]);
            }
        }
        write_if_unchanged(fs_, state.root, state.word, fresh, *after);
    } catch (...) {
        // The figures kept name the backup deleted: the next list counts again.
    }
    state_.reset();
}

}  // namespace larkspan::store
