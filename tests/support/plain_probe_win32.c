/* A plain Windows program that knows nothing of the tool: it holds a file open, or takes
 * or probes a byte-range lock, the way another program of the suite would.
 *
 *   plain_probe hold  PATH              open the file (others may read and write) and keep it open
 *   plain_probe lock  PATH START LEN    take an exclusive lock and keep it
 *   plain_probe probe PATH START LEN    print "held" when another lock covers the range
 *
 * "hold" and "lock" print one line ("ready", "locked" or "refused") and then wait
 * until standard input ends or delivers a line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void wait_for_stdin(void) {
  char line[64];
  if (fgets(line, sizeof line, stdin) == NULL) return;
}

static HANDLE open_shared(const char* path, DWORD access) {
  return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, NULL);
}

/* The range START LEN as LockFileEx and UnlockFileEx take it. */
static void range_of(const char* start, const char* length, OVERLAPPED* where, DWORD* low, DWORD* high) {
  unsigned long long from = strtoull(start, NULL, 10), count = strtoull(length, NULL, 10);
  memset(where, 0, sizeof *where);
  where->Offset = (DWORD)from;
  where->OffsetHigh = (DWORD)(from >> 32);
  *low = (DWORD)count;
  *high = (DWORD)(count >> 32);
}

static BOOL range_lock(HANDLE file, const char* start, const char* length) {
  OVERLAPPED where;
  DWORD low, high;
  range_of(start, length, &where, &low, &high);
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &where);
}

static void range_unlock(HANDLE file, const char* start, const char* length) {
  OVERLAPPED where;
  DWORD low, high;
  range_of(start, length, &where, &low, &high);
  UnlockFileEx(file, 0, low, high, &where);
}

int main(int argc, char** argv) {
  HANDLE file;
  if (argc < 3) return 2;
  setvbuf(stdout, NULL, _IONBF, 0);
  if (strcmp(argv[1], "hold") == 0) {
    file = open_shared(argv[2], GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) return 3;
    puts("ready");
    wait_for_stdin();
    return 0;
  }
  if (argc < 5) return 2;
  file = open_shared(argv[2], GENERIC_READ | GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return 3;
  if (strcmp(argv[1], "lock") == 0) {
    puts(range_lock(file, argv[3], argv[4]) ? "locked" : "refused");
    wait_for_stdin();
    return 0;
  }
  if (strcmp(argv[1], "probe") == 0) {
    if (!range_lock(file, argv[3], argv[4])) {
      puts("held");
      return 0;
    }
    range_unlock(file, argv[3], argv[4]);
    puts("free");
    return 0;
  }
  return 2;
}
