#include "store/hooked_file_system.h"

#include <optional>

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

struct HookedFolder final : Folder {
    HookedFolder(std::unique_ptr<Folder> folder, fs::path where)
        : inner(std::move(folder)), path(std::move(where)) {}
    std::unique_ptr<Folder> inner;
    fs::path path;
};

struct HookedFile final : File {
    HookedFile(std::unique_ptr<File> file, fs::path where)
        : inner(std::move(file)), path(std::move(where)) {}
    std::unique_ptr<File> inner;
    fs::path path;
};

const HookedFolder& hooked(const Folder& folder) {
    return static_cast<const HookedFolder&>(folder);
}

const Folder& inner(const Folder& folder) {
    return *hooked(folder).inner;
}

File& inner(File& file) {
    return *static_cast<HookedFile&>(file).inner;
}

const File& inner(const File& file) {
    return *static_cast<const HookedFile&>(file).inner;
}

using Hook = std::function<std::error_code(const fs::path& rel_path)>;

class Hooked final : public FileSystem {
  public:
    Hooked(FileSystem& real, const fs::path& src, const fs::path& dst, const CopyOptions& options)
        : real_(real), src_(src), dst_(dst), options_(options) {}

    Result<std::unique_ptr<Folder>> open_folder(const fs::path& path, bool follow_link) override {
        return wrap(real_.open_folder(path, follow_link), path);
    }
    Result<std::unique_ptr<Folder>> open_folder(const Folder& parent,
                                                const fs::path& name) override {
        return wrap(real_.open_folder(inner(parent), name), hooked(parent).path / name);
    }
    Result<std::unique_ptr<Folder>> open_parent(const Folder& folder) override {
        return wrap(real_.open_parent(inner(folder)), hooked(folder).path.parent_path());
    }
    Result<std::vector<Entry>> list(const Folder& folder) override {
        if (const auto error = ask(options_.list_fault, src_, hooked(folder).path)) {
            return error;
        }
        return real_.list(inner(folder));
    }
    Result<FileInfo> status(const Folder& folder, const fs::path& name, bool follow_link) override {
        return real_.status(inner(folder), name, follow_link);
    }
    Result<FileInfo> status(const fs::path& path, bool follow_link) override {
        return real_.status(path, follow_link);
    }
    std::error_code make_folder(const Folder& parent, const fs::path& name) override {
        return real_.make_folder(inner(parent), name);
    }
    std::error_code make_folder(const fs::path& path) override { return real_.make_folder(path); }
    std::error_code remove(const Folder& folder, const Entry& entry) override {
        return real_.remove(inner(folder), entry);
    }
    std::error_code link(const Folder& from, const Folder& to, const fs::path& name) override {
        if (const auto error = ask(options_.link_fault, dst_, hooked(to).path / name)) {
            return error;
        }
        return real_.link(inner(from), inner(to), name);
    }
    std::error_code rename(const fs::path& from, const fs::path& to, bool replace) override {
        return real_.rename(from, to, replace);
    }
    std::error_code flush_entries(const fs::path& folder) override {
        return real_.flush_entries(folder);
    }
    std::error_code flush_file_system(const fs::path& folder) override {
        return real_.flush_file_system(folder);
    }
    Result<std::uintmax_t> free_space(const fs::path& folder) override {
        return real_.free_space(folder);
    }
    Result<std::unique_ptr<Lock>> lock(const fs::path& path) override { return real_.lock(path); }
    std::error_code unlock(Lock& lock) override { return real_.unlock(lock); }
    Result<std::unique_ptr<File>> open_file(const Folder& folder, const fs::path& name) override {
        return wrap(real_.open_file(inner(folder), name), hooked(folder).path / name);
    }
    Result<NewFile> create_file(const Folder& folder, const fs::path& name, Creation how,
                                std::optional<std::uint32_t> bits) override {
        auto made = real_.create_file(inner(folder), name, how, bits);
        if (!made) {
            return made.error();
        }
        made->file =
            std::make_unique<HookedFile>(std::move(made->file), hooked(folder).path / name);
        return made;
    }
    Result<FileInfo> status(const File& file) override { return real_.status(inner(file)); }
    Result<std::size_t> read(File& file, std::span<char> buffer) override {
        return real_.read(inner(file), buffer);
    }
    Result<std::size_t> write(File& file, std::span<const char> bytes) override {
        return real_.write(inner(file), bytes);
    }
    Result<std::size_t> copy_range(File& from, File& to, std::size_t length) override {
        return real_.copy_range(inner(from), inner(to), length);
    }
    std::error_code set_times(File& file, const FileTimes& times) override {
        return real_.set_times(inner(file), times);
    }
    std::error_code set_bits(File& file, std::uint32_t bits) override {
        return real_.set_bits(inner(file), bits);
    }
    std::error_code flush(File& file, Flush how) override { return real_.flush(inner(file), how); }
    std::error_code close(File& file) override {
        const std::error_code error = real_.close(inner(file));
        if (const auto injected = ask(options_.fault, dst_, static_cast<HookedFile&>(file).path)) {
            return injected;
        }
        return error;
    }

  private:
    template <class Handle>
    static Result<std::unique_ptr<Handle>> wrap(Result<std::unique_ptr<Handle>> opened,
                                                const fs::path& path) {
        if (!opened) {
            return opened.error();
        }
        using Wrapper =
            std::conditional_t<std::is_same_v<Handle, Folder>, HookedFolder, HookedFile>;
        return std::unique_ptr<Handle>(std::make_unique<Wrapper>(std::move(*opened), path));
    }

    // Asks `hook`, if any, about `path` when it lies below `top`.
    static std::error_code ask(const Hook& hook, const fs::path& top, const fs::path& path) {
        if (!hook) {
            return {};
        }
        const fs::path rel = path.lexically_relative(top);
        if (rel.empty() || *rel.begin() == "..") {
            return {};
        }
        return hook(rel == "." ? fs::path() : rel);
    }

    FileSystem& real_;
    const fs::path src_;
    const fs::path dst_;
    const CopyOptions& options_;
};

}  // namespace

std::unique_ptr<FileSystem> hooked_file_system(FileSystem& real, const fs::path& src,
                                               const fs::path& dst, const CopyOptions& options) {
    return std::make_unique<Hooked>(real, src, dst, options);
}

}  // namespace larkspan::store
