/* A plain program that knows nothing of the tool: it holds a file open, or takes or
 * probes a classic fcntl lock, the way another program of the suite would.
 *
 *   plain_probe hold  PATH              open the file and keep it open
 *   plain_probe lock  PATH START LEN    take a classic write lock and keep it
 *   plain_probe probe PATH START LEN    print "held" when another lock covers the range
 *   plain_probe map   PATH              map the file into memory, close its descriptor
 *                                       and keep the mapping
 *   plain_probe hold-in-thread PATH     open the file (or folder) in a second thread and
 *                                       keep it open there once the first thread has ended
 *   plain_probe work-in-thread FOLDER   make the folder the current directory in a second
 *                                       thread, and stay there once the first has ended
 *
 * All but "probe" print one line ("ready", "locked" or "refused") and then wait until
 * standard input ends or delivers a line. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static void wait_for_stdin(void) {
  char line[64];
  if (fgets(line, sizeof line, stdin) == NULL) return;
}

static int map_file(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 3;
  void* mapped = mmap(NULL, 1, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return 3;
  puts("ready");
  wait_for_stdin();
  return 0;
}

/* The second thread of hold-in-thread and work-in-thread. The first thread ends once it
 * has started this one, so the process's own /proc entry shows no descriptor and no
 * current directory: only this thread's entry does. */
static const char* thread_path;
static int thread_works_there;

static void* hold_in_thread(void* unused) {
  (void)unused;
  int held = thread_works_there ? chdir(thread_path) : open(thread_path, O_RDONLY);
  if (held < 0) {
    puts("refused");
    exit(3);
  }
  puts("ready");
  wait_for_stdin();
  exit(0);
}

static int hold_after_first_thread(const char* path, int work_there) {
  pthread_t second;
  thread_path = path;
  thread_works_there = work_there;
  if (pthread_create(&second, NULL, hold_in_thread, NULL) != 0) return 3;
  pthread_exit(NULL);
}

static int range_lock(int fd, int command, short type, const char* start, const char* length,
                      struct flock* request) {
  memset(request, 0, sizeof *request);
  request->l_type = type;
  request->l_whence = SEEK_SET;
  request->l_start = (off_t)strtoll(start, NULL, 10);
  request->l_len = (off_t)strtoll(length, NULL, 10);
  return fcntl(fd, command, request);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  setvbuf(stdout, NULL, _IONBF, 0);
  if (strcmp(argv[1], "map") == 0) return map_file(argv[2]);
  if (strcmp(argv[1], "hold-in-thread") == 0) return hold_after_first_thread(argv[2], 0);
  if (strcmp(argv[1], "work-in-thread") == 0) return hold_after_first_thread(argv[2], 1);
  if (strcmp(argv[1], "hold") == 0) {
    int fd = open(argv[2], O_RDONLY);
    if (fd < 0) return 3;
    puts("ready");
    wait_for_stdin();
    return 0;
  }
  if (argc < 5) return 2;
  int fd = open(argv[2], O_RDWR);
  if (fd < 0) return 3;
  struct flock request;
  if (strcmp(argv[1], "lock") == 0) {
    puts(range_lock(fd, F_SETLK, F_WRLCK, argv[3], argv[4], &request) == 0 ? "locked" : "refused");
    wait_for_stdin();
    return 0;
  }
  if (strcmp(argv[1], "probe") == 0) {
    if (range_lock(fd, F_GETLK, F_WRLCK, argv[3], argv[4], &request) != 0) return 4;
    puts(request.l_type == F_UNLCK ? "free" : "held");
    return 0;
  }
  return 2;
}
