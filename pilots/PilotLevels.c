/*
 * The pilot modules' level-file reader (PilotLevels.h).
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* dladdr */
#endif
#include "pilots/PilotLevels.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

/* An object of this module, whose address names the module file to dladdr (a module loaded from
 * its own file, without the game). */
static const char anchor = 0;

static void skipped(const char* path, int number, const char* why) {
    printf("Pilot level file %s, line %d skipped: %s\n", path, number, why);
    fflush(stdout);
}

static int blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* The text between from and to without its blanks at both ends, written back in place. */
static char* trimmed(char* from, char* to) {
    while (from < to && blank(*from)) {
        ++from;
    }
    while (to > from && blank(to[-1])) {
        --to;
    }
    *to = '\0';
    return from;
}

/* Opens the level file for reading only when it is a regular file of at most PILOT_LEVELS_LIMIT
 * bytes: a named pipe or a device in its place would block the open or the reads, and the game
 * with them. The open does not wait, the kind and the size are checked on the descriptor it
 * gave, and only then is it made blocking again. NULL when the file is not there or cannot be
 * read (in silence, as a missing file), or is no regular file or too large (with a console
 * line).
 *
 * The game's own libraries have the same reader (platform::openRegularFile and
 * platform::readWholeFile), but this file is compiled into every pilot module, and a course
 * builds its module alone, from the module sources and PilotItfCallbacks.h, without the game's
 * libraries: so it keeps this small copy in C of its own. */
static FILE* openRegular(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return NULL;
    }
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        printf("Pilot level file %s not read: it is not a regular file\n", path);
        fflush(stdout);
        close(fd);
        return NULL;
    }
    if (info.st_size > PILOT_LEVELS_LIMIT) {
        printf("Pilot level file %s not read: it holds %lld bytes, more than the %d such a file "
               "may hold\n",
               path, (long long)info.st_size, PILOT_LEVELS_LIMIT);
        fflush(stdout);
        close(fd);
        return NULL;
    }
    FILE* file =
        flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "r") : NULL;
    if (file == NULL) {
        close(fd);
    }
    return file;
}

/* Answers 1 with the value of a whole decimal integer (an optional sign, digits, nothing
 * after); 0 for anything else, a value outside the int range included. */
static int integerOf(const char* text, int* value) {
    if (*text == '\0') {
        return 0;
    }
    const char* digits = text + (*text == '+' || *text == '-' ? 1 : 0);
    if (*digits < '0' || *digits > '9') {
        return 0;
    }
    char* end = NULL;
    errno = 0;
    const long read = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || read < INT_MIN || read > INT_MAX) {
        return 0;
    }
    *value = (int)read;
    return 1;
}

int pilotLevelsFind(const char* path, const char* const* names, int count, int* value) {
    if (path == NULL || value == NULL) {
        return 0;
    }
    FILE* file = openRegular(path);
    if (file == NULL) {
        return 0;
    }
    /* Room for the longest line, a carriage return before its line feed, and the zero. */
    char line[PILOT_LEVELS_LINE + 2];
    int number = 0;
    int found = 0;
    for (int c = 0; c != EOF;) {
        /* One line, up to its line feed or the end of the file; what does not fit is dropped. */
        size_t length = 0;
        int tooLong = 0;
        while ((c = getc(file)) != EOF && c != '\n') {
            if (length < sizeof line - 1) {
                line[length++] = (char)c;
            } else {
                tooLong = 1;
            }
        }
        if (c == EOF && length == 0 && !tooLong) {
            break;
        }
        ++number;
        line[length] = '\0';
        if (length > 0 && line[length - 1] == '\r') {
            line[--length] = '\0';
        }
        if (tooLong || length > PILOT_LEVELS_LINE) {
            skipped(path, number, "longer than 255 characters");
            continue;
        }
        if (memchr(line, '\0', length) != NULL) {
            skipped(path, number, "not a \"name:value\" line");
            continue;
        }
        char* text = trimmed(line, line + length);
        if (*text == '\0' || *text == '#') {
            continue;
        }
        char* colon = strchr(text, ':');
        if (colon == NULL) {
            skipped(path, number, "not a \"name:value\" line");
            continue;
        }
        char* const end = text + strlen(text);
        const char* name = trimmed(text, colon);
        const char* valueText = trimmed(colon + 1, end);
        int read = 0;
        if (*name == '\0' || !integerOf(valueText, &read)) {
            skipped(path, number, "not a \"name:value\" line");
            continue;
        }
        for (int i = 0; i < count && !found; ++i) {
            if (names != NULL && names[i] != NULL && strcasecmp(name, names[i]) == 0) {
                *value = read;
                found = 1;
            }
        }
    }
    fclose(file);
    return found;
}

int pilotLevelsPath(char* buffer, size_t size) {
    if (buffer == NULL || size == 0) {
        return 0;
    }
    /* The game names the module's folder: the loader's name for the module names its copy. */
    const char* folder = getenv(PILOT_ITF_FOLDER_VARIABLE);
    int written = 0;
    if (folder != NULL && folder[0] != '\0') {
        written = snprintf(buffer, size, "%s/%s", folder, PILOT_LEVELS_FILE);
    } else {
        /* Loaded from its own file by another program: the folder of that file. */
        Dl_info info;
        if (dladdr(&anchor, &info) == 0 || info.dli_fname == NULL) {
            return 0;
        }
        const char* slash = strrchr(info.dli_fname, '/');
        const int length = slash != NULL ? (int)(slash - info.dli_fname + 1) : 0;
        written = snprintf(buffer, size, "%.*s%s", length, info.dli_fname, PILOT_LEVELS_FILE);
    }
    return written > 0 && (size_t)written < size;
}

int pilotLevelsApply(const PilotItfCallbacks* table, int index) {
    if (table == NULL) {
        return 0;
    }
    char path[4096];
    if (!pilotLevelsPath(path, sizeof path)) {
        return 0;
    }
    const char* names[PILOT_ITF_NAMES];
    int count = table->pilotNameCount();
    count = count < 0 ? 0 : count > PILOT_ITF_NAMES ? PILOT_ITF_NAMES : count;
    for (int i = 0; i < count; ++i) {
        const char* name = table->pilotGetName(i);
        names[i] = name != NULL && strcmp(name, "NULL") != 0 ? name : NULL;
    }
    int value = 0;
    if (!pilotLevelsFind(path, names, count, &value)) {
        return 0;
    }
    table->pilotSetInt(0, index, value);
    return 1;
}
