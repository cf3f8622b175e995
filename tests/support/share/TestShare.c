/* A network share of the tests' own: a FUSE file system that shows a folder (the server's) at a mount
 * point, as sshfs shows a folder of another computer. Killed (SIGKILL) it leaves the mount answering
 * ENOTCONN, as a share whose connection dropped; started again on the same mount point (after
 * `fusermount3 -u -z`) it is the share back, with new files behind the old ones' names.
 *
 *     lumora-test-share <server folder> <mount point> [--inodes-by-path]
 *
 * With --inodes-by-path a file's inode number is the share's own for its path, not the server's, as
 * sshfs numbers them: a file replaced on the server keeps the number of the one it replaced.
 *
 * It runs in the foreground, one request at a time, and says "mounted" on its standard output once the
 * mount answers. Cut in the middle of a save:
 *   SIGUSR1  the next write to a write-ahead log ("*-wal") reaches the server, then the share drops
 *            before it answers (the server keeps what the program cannot know it sent);
 *   SIGUSR2  the share drops as that write arrives, before it reaches the server.
 * A listing that lags behind the server (sshfs keeps what it listed for some 20 s):
 *   SIGHUP   from now on a file removed on the server is still listed, with what was last seen of it,
 *            but does not open (ENOENT), until a file of its name is there again; says "lagging".
 * Locks are the kernel's own (as sshfs keeps none on the server). */

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

static int server = -1;                       /* the server's folder */
static volatile sig_atomic_t cutAtLogWrite;   /* 1: after the write, 2: before it */
static int inodesByPath;                      /* the share numbers files by path */
static volatile sig_atomic_t lagging;         /* the listing lags behind the server */

/* What the share last saw of each file it was asked about, for a listing that lags. */
#define SEEN_FILES 256
static struct {
    char path[512];
    struct stat st;
} seen[SEEN_FILES];
static int seenCount;

/* A path of the mount as a path under the server's folder. */
static const char* rel(const char* path)
{
    while (*path == '/') ++path;
    return *path ? path : ".";
}

static int result(int r) { return r < 0 ? -errno : r; }

static void* shareInit(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = !inodesByPath;
    cfg->hard_remove = 1;
    return NULL;
}

static int seenIndex(const char* path)
{
    for (int i = 0; i < seenCount; ++i)
        if (strcmp(seen[i].path, path) == 0) return i;
    return -1;
}

static int shareGetattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    if (fi) return result(fstat((int)fi->fh, st));
    const int r = result(fstatat(server, rel(path), st, AT_SYMLINK_NOFOLLOW));
    int i = seenIndex(path);
    if (r == 0 && S_ISREG(st->st_mode) && strlen(path) < sizeof seen[0].path) {
        if (i < 0 && seenCount < SEEN_FILES) strcpy(seen[i = seenCount++].path, path);
        if (i >= 0) seen[i].st = *st;
    } else if (r == -ENOENT && lagging && i >= 0) {
        *st = seen[i].st; /* removed on the server, still listed here */
        return 0;
    }
    return r;
}

static int shareAccess(const char* path, int mask)
{
    const int r = result(faccessat(server, rel(path), mask, 0));
    return r == -ENOENT && lagging && seenIndex(path) >= 0 ? 0 : r;
}

static int shareReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                        enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    const int fd = openat(server, rel(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -ENOMEM;
    }
    for (struct dirent* e; (e = readdir(dir));) {
        struct stat st = {.st_ino = e->d_ino, .st_mode = (mode_t)(e->d_type << 12)};
        if (fill(buf, e->d_name, &st, 0, 0)) break;
    }
    closedir(dir);
    return 0;
}

static int shareMkdir(const char* path, mode_t mode) { return result(mkdirat(server, rel(path), mode)); }
static int shareUnlink(const char* path) { return result(unlinkat(server, rel(path), 0)); }
static int shareRmdir(const char* path) { return result(unlinkat(server, rel(path), AT_REMOVEDIR)); }
static int shareLink(const char* from, const char* to) { return result(linkat(server, rel(from), server, rel(to), 0)); }
static int shareChmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    if (fi) return result(fchmod((int)fi->fh, mode));
    return result(fchmodat(server, rel(path), mode, 0));
}

static int shareRename(const char* from, const char* to, unsigned int flags)
{
    return result(renameat2(server, rel(from), server, rel(to), flags));
}

static int shareTruncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    if (fi) return result(ftruncate((int)fi->fh, size));
    const int fd = openat(server, rel(path), O_WRONLY);
    if (fd < 0) return -errno;
    const int r = result(ftruncate(fd, size));
    close(fd);
    return r;
}

static int shareUtimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    if (fi) return result(futimens((int)fi->fh, tv));
    return result(utimensat(server, rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

static int shareCreate(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    const int fd = openat(server, rel(path), fi->flags | O_CREAT, mode);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int shareOpen(const char* path, struct fuse_file_info* fi)
{
    const int fd = openat(server, rel(path), fi->flags & ~O_CREAT);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int shareRead(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    return result((int)pread((int)fi->fh, buf, size, offset));
}

static int isLog(const char* path)
{
    const size_t n = strlen(path);
    return n > 4 && strcmp(path + n - 4, "-wal") == 0;
}

static int shareWrite(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    const int cut = isLog(path) ? cutAtLogWrite : 0;
    if (cut == 2) _exit(3);
    const int r = result((int)pwrite((int)fi->fh, buf, size, offset));
    if (cut == 1) {
        fdatasync((int)fi->fh);
        _exit(3);
    }
    return r;
}

static int shareStatfs(const char* path, struct statvfs* st)
{
    (void)path;
    return result(fstatvfs(server, st));
}

static int shareRelease(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int shareFsync(const char* path, int dataOnly, struct fuse_file_info* fi)
{
    (void)path;
    return result(dataOnly ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static void arm(int sig) { cutAtLogWrite = sig == SIGUSR1 ? 1 : 2; }
static void lag(int sig)
{
    (void)sig;
    lagging = 1;
    if (write(STDOUT_FILENO, "lagging\n", 8) != 8) lagging = 1; /* said once it holds */
}

int main(int argc, char** argv)
{
    inodesByPath = argc == 4 && strcmp(argv[3], "--inodes-by-path") == 0;
    if (argc != 3 && !inodesByPath) {
        fprintf(stderr, "usage: %s <server folder> <mount point> [--inodes-by-path]\n", argv[0]);
        return 2;
    }
    server = open(argv[1], O_RDONLY | O_DIRECTORY);
    if (server < 0) {
        perror(argv[1]);
        return 2;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = arm;
    sigaction(SIGUSR1, &sa, NULL);
    sigaction(SIGUSR2, &sa, NULL);
    sa.sa_handler = lag;
    sigaction(SIGHUP, &sa, NULL);

    static const struct fuse_operations ops = {
        .init = shareInit,
        .getattr = shareGetattr,
        .access = shareAccess,
        .readdir = shareReaddir,
        .mkdir = shareMkdir,
        .unlink = shareUnlink,
        .rmdir = shareRmdir,
        .link = shareLink,
        .chmod = shareChmod,
        .rename = shareRename,
        .truncate = shareTruncate,
        .utimens = shareUtimens,
        .create = shareCreate,
        .open = shareOpen,
        .read = shareRead,
        .write = shareWrite,
        .statfs = shareStatfs,
        .release = shareRelease,
        .fsync = shareFsync,
    };
    char* args[] = {argv[0], "-o", "fsname=lumora-test-share,subtype=lumora", NULL};
    struct fuse_args fargs = FUSE_ARGS_INIT(3, args);
    struct fuse* fuse = fuse_new(&fargs, &ops, sizeof ops, NULL);
    if (!fuse) return 1;
    if (fuse_mount(fuse, argv[2]) != 0) {
        fuse_destroy(fuse);
        return 1;
    }
    printf("mounted\n");
    fflush(stdout);
    const int r = fuse_loop(fuse);
    fuse_unmount(fuse);
    fuse_destroy(fuse);
    return r ? 1 : 0;
}
