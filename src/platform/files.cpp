#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
bool Fail(std::string* error, const std::filesystem::path& p, const std::string& what) {
    if (error) *error = p.string() + ": " + what;
    return false;
}
std::string Errno() { return std::strerror(errno); }
}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    std::filesystem::path dir = path.parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, tmp, "cannot create: " + Errno());
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = Errno();
            ::close(fd);
            ::unlink(tmp.c_str());
            return Fail(error, tmp, "write failed: " + why);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string why = Errno();
        ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, tmp, "fsync failed: " + why);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return Fail(error, tmp, "close failed: " + Errno());
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = Errno();
        ::unlink(tmp.c_str());
        return Fail(error, path, "rename failed: " + why);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxBytes) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, path, "cannot open: " + Errno());
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > maxBytes) {
            std::fclose(f);
            out.clear();
            return Fail(error, path, "larger than " + std::to_string(maxBytes) + " bytes");
        }
        out.insert(out.end(), buf, buf + n);
    }
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) {
        out.clear();
        return Fail(error, path, "read failed");
    }
    return true;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DeleteFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return Fail(error, path, "cannot delete: " + ec.message());
    return true;
}

}  // namespace platform
