#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {

namespace {
// Returns false in every case, so a caller can report and leave in one statement.
bool Fail(std::string* error, const std::filesystem::path& p, const std::string& what) {
    if (error) *error = p.string() + ": " + what;
    return false;
}
std::string Errno() { return std::strerror(errno); }

// 16 hex digits from the kernel's random source (the time and a counter if it fails).
std::string RandomSuffix() {
    uint64_t v = 0;
#ifdef __EMSCRIPTEN__
    const bool random = ::getentropy(&v, sizeof v) == 0;  // the browser's random source
#else
    const bool random = ::getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v);
#endif
    if (!random) {
        static std::atomic<uint64_t> counter{0};
        v = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}
}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    std::filesystem::path dir = path.parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // The temporary's name is unpredictable and it is created exclusively, never through a
    // symbolic link: nothing planted beside the target can be written through, and two writers
    // never share a temporary.
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path;
        tmp += ".tmp-" + RandomSuffix();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail(error, tmp, "cannot create: " + Errno());
    auto abandon = [&](const std::string& what) {
        std::string why = what + ": " + Errno();
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, tmp, why);
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("write failed");
        if (n == 0) {
            errno = EIO;
            return abandon("write failed");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("fsync failed");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("close failed");
    // rename replaces the target itself, also when the target is a symbolic link.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = Errno();
        ::unlink(tmp.c_str());
        return Fail(error, path, "cannot replace: " + why);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return Fail(error, path, "written, but its folder cannot be opened to sync it: " + Errno());
    // Some file systems cannot sync a folder (EINVAL); the file is in place all the same.
    if (::fsync(dfd) != 0 && errno != EINVAL) {
        std::string why = Errno();
        ::close(dfd);
        return Fail(error, path, "written, but syncing its folder failed: " + why);
    }
    ::close(dfd);
#ifdef __EMSCRIPTEN__
    // In a browser the folder lives in memory; the page copies it to its lasting store (IndexedDB).
    EM_ASM({ if (Module.mlPersist) Module.mlPersist(); });
#endif
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxBytes) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, path, "cannot open: " + Errno());
    struct stat st {};
    // On Linux fopen can open a folder for reading, and only the later read would fail, with a
    // less clear message.
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return Fail(error, path, "is a folder, not a file");
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before appending, so `out` never grows past the limit. With maxBytes 100000, a
        // first chunk of 65536 fits and a second full one would make 131072 and fails; exactly
        // maxBytes passes.
        if (out.size() + n > maxBytes) {
            std::fclose(f);
            out.clear();
            return Fail(error, path, "larger than " + std::to_string(maxBytes) + " bytes");
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 both at the end and on error, and only ferror tells them apart.
    bool bad = std::ferror(f);
    std::string why = Errno();
    std::fclose(f);
    if (bad) {
        out.clear();
        return Fail(error, path, "read failed: " + why);
    }
    return true;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    // A folder, a missing path and a failed query all give false.
    return std::filesystem::is_regular_file(path, ec);
}

bool DeleteFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return Fail(error, path, "cannot delete: " + ec.message());
    return true;
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace platform
