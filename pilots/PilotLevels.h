/*
 * The level file of the pilot modules: "pilotLevels.txt" beside the module file (in the program
 * folder's "lib/", which the game names in PILOT_ITF_FOLDER_VARIABLE), which lets a course or a
 * test choose the level or mode a module hands to the worlds that read one from a command
 * integer. Plain text, one "name:value" line per world
 * ("Zag:2", "Skeet:3"); lines starting with "#" and blank lines are ignored. A name matches a
 * world's name with ASCII case ignored; the first matching line wins.
 *
 * One small reader that every module of the project compiles into itself; never exported.
 */
#ifndef ZEL_PILOT_LEVELS_H
#define ZEL_PILOT_LEVELS_H

#include "pilots/PilotItfCallbacks.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PILOT_LEVELS_FILE "pilotLevels.txt"
/* The longest line read, without its line end; a longer line is skipped. */
#define PILOT_LEVELS_LINE 255
/* The most a level file may hold: a few lines name the worlds, so a larger file is a mistake (a
 * file copied to the wrong name) that would only stall each world's entry. It is refused unread,
 * with one console line naming its size. */
#define PILOT_LEVELS_LIMIT (64 * 1024)

/* Looks in the level file at `path` for a line naming one of the `count` names. Answers 1 and
 * stores the line's value in *value when one does; 0 when the file does not open or no line
 * names one of them (*value untouched). Only a regular file is read: anything else in its place
 * (a named pipe, a device) is refused with one console line. A line it cannot read (no colon, a
 * value without digits or out of range, more than PILOT_LEVELS_LINE characters) is skipped with one
 * console line naming the file and the line number. */
int pilotLevelsFind(const char* path, const char* const* names, int count, int* value);

/* Writes the path of PILOT_LEVELS_FILE in the module's folder into the buffer: the folder the
 * game names in PILOT_ITF_FOLDER_VARIABLE (pilots/PilotItfCallbacks.h), or, where that is not set
 * (a module loaded from its own file by another program), the folder of the file that holds this
 * code. Answers 0 when the folder is not known or the path does not fit. */
int pilotLevelsPath(char* buffer, size_t size);

/* For a module's initItf: reads the level file beside the module and, when a line names one of
 * the current world's names (table entries 27 and 28), stores its value in command integer
 * `index` of craft 0 (entry 25). Writes nothing without the file or a matching line. Answers 1
 * when it wrote. */
int pilotLevelsApply(const PilotItfCallbacks* table, int index);

#ifdef __cplusplus
}
#endif

#endif
