// The leak probe of check_sanitizer_options.sh: a program of the sanitizer build that does what a
// test that drops to the ordinary user does at its end. Started as the superuser, it becomes
// "nobody" first; then it leaks, and the leak checker runs at its exit with whatever the sanitizer
// options and the built-in suppressions give it. With no argument the blocks leak inside the PNG
// library (a reader never destroyed), which the suppressions name, so a clean exit (status 0)
// shows that the options were read and the suppressions applied as that user; with
// "unsuppressed" they leak from the program itself, and the checker must report them.
#define _GNU_SOURCE
#include <grp.h>
#include <png.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

// Where the blocks are kept until they are dropped, so that no copy stays on the stack.
static void* volatile kept[16];

static void becomeNobody(void) {
    if (geteuid() != 0) {
        return;
    }
    const struct passwd* entry = getpwnam("nobody");
    const uid_t user = entry != NULL ? entry->pw_uid : 65534;
    const gid_t group = entry != NULL ? entry->pw_gid : 65534;
    if (setgroups(0, NULL) != 0 || setgid(group) != 0 || setuid(user) != 0) {
        perror("leak_probe: cannot become nobody");
        exit(98);
    }
    // A change of user makes the process undumpable, which keeps the leak checker from
    // inspecting the process's threads.
    prctl(PR_SET_DUMPABLE, 1);
}

__attribute__((noinline)) static void leak(int suppressed) {
    for (int i = 0; i < 16; ++i) {
        kept[i] = suppressed
                      ? (void*)png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL)
                      : malloc(64);
    }
    for (int i = 0; i < 16; ++i) {
        kept[i] = NULL;
    }
}

int main(int argc, char** argv) {
    const int suppressed = !(argc > 1 && strcmp(argv[1], "unsuppressed") == 0);
    becomeNobody();
    leak(suppressed);
    return 0;
}
