/*
 * Preloaded into the exFAT FUSE driver (mount.exfat-fuse) by the tests' exFAT sticks
 * (tests/support/FatStick.h). The driver always asks the kernel for a "fuseblk" mount, which needs
 * a block device (a loop device) and the system's own superuser; a process in a user namespace of
 * its own may only make a plain "fuse" mount. This mount() makes the one asked for a plain one
 * (without the block size option that only "fuseblk" takes), so that the driver serves an image
 * file there; everything the driver answers is its own.
 */
#include <stddef.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

int mount(const char* source, const char* target, const char* type, unsigned long flags,
          const void* data) {
    char options[1024];
    if (type != NULL && strcmp(type, "fuseblk") == 0 && data != NULL &&
        strlen(data) < sizeof options) {
        const char* option = data;
        size_t length = 0;
        while (*option != '\0') {
            const size_t size = strcspn(option, ",");
            if (strncmp(option, "blksize=", 8) != 0) {
                if (length > 0) {
                    options[length++] = ',';
                }
                memcpy(options + length, option, size);
                length += size;
            }
            option += size + (option[size] == ',' ? 1 : 0);
        }
        options[length] = '\0';
        type = "fuse";
        data = options;
    }
    return (int)syscall(SYS_mount, source, target, type, flags, data);
}
