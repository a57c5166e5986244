// Runs a program and reports its peak resident memory (the kernel's high-water mark, as
// VmHWM in /proc/PID/status) when it ends:
//   peak_rss OUTFILE PROGRAM [ARGS...]
// writes the peak in KiB to OUTFILE and exits with the program's status (128 + signal when
// it was killed, 127 when it could not be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_rss OUTFILE PROGRAM [ARGS...]\n");
        return 2;
    }
    pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "peak_rss: cannot fork: %s\n", std::strerror(errno));
        return 127;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "peak_rss: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "peak_rss: wait: %s\n", std::strerror(errno));
            return 127;
        }
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "peak_rss: cannot write %s\n", argv[1]);
        return 127;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
