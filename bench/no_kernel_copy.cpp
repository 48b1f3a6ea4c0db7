// Loaded before a bench (LD_PRELOAD), makes the kernel's file copy report itself missing,
// as it is on older kernels and some file systems: every copy then takes the path it falls
// back to, through the program's memory. A hashed copy always takes that path, so the
// manifest bench run under this measures what the hash and the manifest add to it alone.
#include <sys/types.h>
#include <cerrno>

extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned int) {
    errno = ENOSYS;
    return -1;
}
