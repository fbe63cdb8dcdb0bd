/* The floor of the end-to-end benchmark: the least a correct one-way mirror
 * of a local tree must do, and nothing else. Every folder is listed once
 * with getdents64, every entry looked at with fstatat relative to the open
 * folder, a file copied (copy_file_range, last-write time kept) when the
 * copy is missing or differs in size or time, and whatever the copy has and
 * the source lacks removed for good. Two threads take folder pairs from one
 * queue. No log, no selection rules, no trash, no checks against a changing
 * tree: a real program does more, this is what it cannot do without.
 *
 * With --delete-first the removals come first, in a pass of their own over
 * both trees (names and kinds only), and the copying pass follows: the least
 * a mirror must do that frees the copy's space before it copies, as the
 * program does.
 *
 *   floor_mirror [--delete-first] SOURCE COPY
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#define THREADS 2

struct name_list {
    char* bytes;
    size_t used, cap;
    size_t* at;
    unsigned char* type;
    size_t count, slots;
};

struct job {
    int source, copy;
    struct job* next;
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
static struct job* queue;
static int busy;
static int failures;

static void push(int source, int copy)
{
    struct job* j = malloc(sizeof *j);
    j->source = source;
    j->copy = copy;
    pthread_mutex_lock(&lock);
    j->next = queue;
    queue = j;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&lock);
}

static void fail(void)
{
    __atomic_add_fetch(&failures, 1, __ATOMIC_RELAXED);
}

/* The subfolder name of both folders, queued for a worker. */
static void push_pair(int source, int copy, const char* name)
{
    int sub_source = openat(source, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int sub_copy = openat(copy, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub_source < 0 || sub_copy < 0) {
        fail();
        if (sub_source >= 0)
            close(sub_source);
        if (sub_copy >= 0)
            close(sub_copy);
        return;
    }
    push(sub_source, sub_copy);
}

static void add_name(struct name_list* l, const char* name, unsigned char type)
{
    size_t len = strlen(name) + 1;
    if (l->used + len > l->cap) {
        l->cap = (l->cap + len) * 2;
        l->bytes = realloc(l->bytes, l->cap);
    }
    if (l->count == l->slots) {
        l->slots = l->slots ? l->slots * 2 : 64;
        l->at = realloc(l->at, l->slots * sizeof *l->at);
        l->type = realloc(l->type, l->slots);
    }
    memcpy(l->bytes + l->used, name, len);
    l->at[l->count] = l->used;
    l->type[l->count] = type;
    l->count++;
    l->used += len;
}

static const char* name_at(const struct name_list* l, size_t i)
{
    return l->bytes + l->at[i];
}

static void free_list(struct name_list* l)
{
    free(l->bytes);
    free(l->at);
    free(l->type);
}

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

static int list_folder(int fd, struct name_list* l)
{
    char buffer[32768];
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        for (long off = 0; off < n;) {
            struct linux_dirent64* d = (struct linux_dirent64*)(buffer + off);
            off += d->d_reclen;
            if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0)
                continue;
            add_name(l, d->d_name, d->d_type);
        }
    }
}

static int by_name(const void* a, const void* b, void* list)
{
    const struct name_list* l = list;
    return strcmp(name_at(l, *(const size_t*)a), name_at(l, *(const size_t*)b));
}

/* Indexes of l sorted by name (the caller frees). */
static size_t* sorted(struct name_list* l)
{
    size_t* order = malloc((l->count + 1) * sizeof *order);
    for (size_t i = 0; i < l->count; ++i)
        order[i] = i;
    qsort_r(order, l->count, sizeof *order, by_name, l);
    return order;
}

static long find(const struct name_list* l, const size_t* order, const char* name)
{
    size_t lo = 0, hi = l->count;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = strcmp(name_at(l, order[mid]), name);
        if (c == 0)
            return (long)order[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

static void copy_file(int source_dir, int copy_dir, const char* name, const struct stat* st)
{
    int in = openat(source_dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        fail();
        return;
    }
    int out = openat(copy_dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, st->st_mode & 07777);
    if (out < 0) {
        close(in);
        fail();
        return;
    }
    off_t left = st->st_size;
    while (left > 0) {
        ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)left, 0);
        if (n <= 0) {
            fail();
            break;
        }
        left -= n;
    }
    struct timespec times[2] = {st->st_atim, st->st_mtim};
    futimens(out, times);
    close(out);
    close(in);
}

static void remove_tree(int parent, const char* name)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct name_list l = {0};
        list_folder(fd, &l);
        for (size_t i = 0; i < l.count; ++i) {
            if (l.type[i] == DT_DIR)
                remove_tree(fd, name_at(&l, i));
            else
                unlinkat(fd, name_at(&l, i), 0);
        }
        free_list(&l);
        close(fd);
    }
    if (unlinkat(parent, name, AT_REMOVEDIR) != 0)
        fail();
}

static void mirror_folder(int source, int copy)
{
    struct name_list s = {0}, c = {0};
    if (list_folder(source, &s) != 0 || list_folder(copy, &c) != 0) {
        fail();
        goto done;
    }
    size_t* copy_order = sorted(&c);
    size_t* source_order = sorted(&s);
    for (size_t i = 0; i < s.count; ++i) {
        const char* name = name_at(&s, i);
        struct stat st;
        if (fstatat(source, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            fail();
            continue;
        }
        long there = find(&c, copy_order, name);
        struct stat ct;
        int have = there >= 0 && fstatat(copy, name, &ct, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISDIR(st.st_mode)) {
            if (have && !S_ISDIR(ct.st_mode)) {
                unlinkat(copy, name, 0);
                have = 0;
            }
            if (!have && mkdirat(copy, name, st.st_mode & 07777) != 0) {
                fail();
                continue;
            }
            push_pair(source, copy, name);
        } else if (S_ISREG(st.st_mode)) {
            if (have && S_ISDIR(ct.st_mode)) {
                remove_tree(copy, name);
                have = 0;
            }
            if (!have || ct.st_size != st.st_size || ct.st_mtim.tv_sec != st.st_mtim.tv_sec
                || ct.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
                copy_file(source, copy, name, &st);
        }
    }
    for (size_t i = 0; i < c.count; ++i) {
        const char* name = name_at(&c, i);
        if (find(&s, source_order, name) >= 0)
            continue;
        if (c.type[i] == DT_DIR)
            remove_tree(copy, name);
        else if (unlinkat(copy, name, 0) != 0)
            fail();
    }
    free(copy_order);
    free(source_order);
done:
    free_list(&s);
    free_list(&c);
    close(source);
    close(copy);
}

/* The removals alone: what the copy has and the source lacks goes; folders
 * both trees hold are walked further. A name that is a file on one side and
 * a folder on the other is left to the copying pass. */
static void delete_folder(int source, int copy)
{
    struct name_list s = {0}, c = {0};
    if (list_folder(source, &s) != 0 || list_folder(copy, &c) != 0) {
        fail();
        goto done;
    }
    size_t* source_order = sorted(&s);
    for (size_t i = 0; i < c.count; ++i) {
        const char* name = name_at(&c, i);
        long there = find(&s, source_order, name);
        if (there < 0) {
            if (c.type[i] == DT_DIR)
                remove_tree(copy, name);
            else if (unlinkat(copy, name, 0) != 0)
                fail();
            continue;
        }
        if (c.type[i] != DT_DIR || s.type[there] != DT_DIR)
            continue;
        push_pair(source, copy, name);
    }
    free(source_order);
done:
    free_list(&s);
    free_list(&c);
    close(source);
    close(copy);
}

static void (*pass)(int source, int copy) = mirror_folder;

static void* worker(void* unused)
{
    (void)unused;
    for (;;) {
        pthread_mutex_lock(&lock);
        while (!queue && busy > 0)
            pthread_cond_wait(&wake, &lock);
        if (!queue) {
            pthread_cond_broadcast(&wake);
            pthread_mutex_unlock(&lock);
            return NULL;
        }
        struct job* j = queue;
        queue = j->next;
        busy++;
        pthread_mutex_unlock(&lock);
        pass(j->source, j->copy);
        free(j);
        pthread_mutex_lock(&lock);
        busy--;
        if (busy == 0 && !queue)
            pthread_cond_broadcast(&wake);
        pthread_mutex_unlock(&lock);
    }
}

/* One pass over the trees from their roots, on all threads. */
static int run_pass(const char* source_path, const char* copy_path)
{
    int source = open(source_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int copy = open(copy_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (source < 0 || copy < 0) {
        perror("open");
        return 1;
    }
    push(source, copy);
    pthread_t threads[THREADS];
    for (int i = 0; i < THREADS; ++i)
        pthread_create(&threads[i], NULL, worker, NULL);
    for (int i = 0; i < THREADS; ++i)
        pthread_join(threads[i], NULL);
    return 0;
}

int main(int argc, char** argv)
{
    int delete_first = argc == 4 && strcmp(argv[1], "--delete-first") == 0;
    if (argc != 3 + delete_first) {
        fprintf(stderr, "usage: floor_mirror [--delete-first] SOURCE COPY\n");
        return 2;
    }
    const char* source_path = argv[1 + delete_first];
    const char* copy_path = argv[2 + delete_first];
    mkdir(copy_path, 0755);
    if (delete_first) {
        pass = delete_folder;
        if (run_pass(source_path, copy_path) != 0)
            return 1;
        pass = mirror_folder;
    }
    if (run_pass(source_path, copy_path) != 0)
        return 1;
    if (failures)
        fprintf(stderr, "floor_mirror: %d failures\n", failures);
    return failures ? 1 : 0;
}
