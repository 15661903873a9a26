#include "support/FatStick.h"

#include "support/SmallDisk.h"
#include "support/TestMounts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zeltest {

namespace {

namespace fs = std::filesystem;

// The library that turns the exFAT driver's block-device mount into a plain FUSE mount.
constexpr const char* kPlainMount = ZEL_TEST_MODULE_DIR "/plainFuseMount.so";

struct FormatTools {
    const char* mkfs;
    const char* driver;
    const char* imageSuffix;
};

FormatTools toolsOf(StickFormat format) {
    return format == StickFormat::Fat ? FormatTools{"mkfs.fat", "fusefat", ".fat.img"}
                                      : FormatTools{"mkfs.exfat", "mount.exfat-fuse", ".exfat.img"};
}

// The program's path in PATH or the system's own folders (an ordinary user's PATH may leave out
// /usr/sbin, where the formatters are); empty when there is none.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Starts the program with its output thrown away, ended with the thread that starts it; the
// environment gets the additions given, and the descriptor inherited, where one is given,
// becomes its descriptor 3. Its process id, or -1.
pid_t start(const std::vector<std::string>& arguments, const std::vector<std::string>& added,
            int inherited = -1) {
    // Everything the child needs is made before the fork: between the fork and the exec it only
    // makes system calls, since the game's other threads may hold locks it would need.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        envp.push_back(*variable);
    }
    for (const std::string& variable : added) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    const pid_t maker = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int nothing = ::open("/dev/null", O_RDWR);
        const unsigned firstClosed = inherited >= 0 ? 4 : 3;
        if (::getppid() != maker || nothing < 0 || ::dup2(nothing, 0) < 0 ||
            ::dup2(nothing, 1) < 0 || ::dup2(nothing, 2) < 0 ||
            (inherited >= 0 &&
             (inherited == 3 ? ::fcntl(3, F_SETFD, 0) : ::dup2(inherited, 3)) < 0) ||
            ::close_range(firstClosed, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

std::string statusText(int status) {
    return WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

// Runs the program to its end: empty, or how it failed.
std::string run(const std::vector<std::string>& arguments) {
    const pid_t child = start(arguments, {});
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return arguments[0] + ": no child process";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    return arguments[0] + " failed (" + statusText(status) + ")";
}

std::string makeImage(const fs::path& image, StickFormat format, std::size_t bytes) {
    const std::string mkfs = findProgram(toolsOf(format).mkfs);
    if (mkfs.empty()) {
        return std::string("no ") + toolsOf(format).mkfs;
    }
    std::error_code error;
    fs::remove(image, error);
    if (format == StickFormat::Fat) {
        // FAT32, as sticks are formatted (it takes 33 MiB and more without a warning).
        return run({mkfs, "-F", "32", "-C", image.string(), std::to_string(bytes >> 10)});
    }
    const int file = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool sized = file >= 0 && ::ftruncate(file, static_cast<off_t>(bytes)) == 0;
    if (file >= 0) {
        ::close(file);
    }
    if (!sized) {
        return image.string() + ": " + std::strerror(errno);
    }
    return run({mkfs, image.string()});
}

// Starts the format's driver on the image at the folder and waits until its mount answers:
// empty, or why it did not. The driver runs in the foreground (the exFAT driver's only way is its
// debugging mode), its output thrown away.
std::string mountImage(const fs::path& image, const fs::path& folder, StickFormat format,
                       pid_t& driver) {
    const std::string program = findProgram(toolsOf(format).driver);
    if (program.empty()) {
        return std::string("no ") + toolsOf(format).driver;
    }
    struct stat beneath {};
    if (::stat(folder.c_str(), &beneath) != 0) {
        return folder.string() + ": " + std::strerror(errno);
    }
    if (format == StickFormat::Fat) {
        driver = start({program, "-f", "-o", "rw+", image.string(), folder.string()}, {});
    } else {
        // The loader splits LD_PRELOAD at spaces and colons, which a build's path may hold: the
        // driver is given the library as its descriptor 3, by a name without either.
        const int library = ::open(kPlainMount, O_RDONLY | O_CLOEXEC);
        if (library < 0) {
            return std::string(kPlainMount) + ": " + std::strerror(errno);
        }
        driver = start({program, "-d", image.string(), folder.string()},
                       {"LD_PRELOAD=/proc/self/fd/3"}, library);
        ::close(library);
    }
    if (driver < 0) {
        return program + ": no child process";
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(driver, &status, WNOHANG) == driver) {
            driver = -1;
            return program + " ended before its mount answered (" + statusText(status) + ")";
        }
        struct stat now {};
        if (::stat(folder.c_str(), &now) == 0 && now.st_dev != beneath.st_dev) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(driver, SIGKILL);
    ::waitpid(driver, nullptr, 0);
    driver = -1;
    return program + " did not mount " + folder.string() + " within 10 s";
}

// Copies the folders and the files' bytes below from into to (which exists), a link as what it
// leads to; nothing else: FAT keeps no link, no mode and no owner. The files are written with
// plain writes (no mode set afterwards, which the FAT driver refuses).
void copyContent(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (fs::is_directory(entry.path())) {
            fs::create_directories(target);
            copyContent(entry.path(), target);
        } else if (fs::is_regular_file(entry.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out << in.rdbuf();
            out.flush();
            if (!out) {
                refuseTestDisk("stick: cannot copy " + entry.path().string() + " to " +
                               target.string());
            }
        }
    }
}

// A stick's trial: made, mounted, a file written and read back. Empty, or why it failed.
std::string tryStick(const fs::path& folder, StickFormat format) {
    const fs::path image = folder.string() + toolsOf(format).imageSuffix;
    std::string refused = makeImage(image, format, std::size_t{40} << 20);
    pid_t driver = -1;
    if (refused.empty()) {
        refused = mountImage(image, folder, format, driver);
    }
    if (refused.empty()) {
        const fs::path file = folder / "tried.txt";
        std::ofstream(file) << "tried";
        std::ifstream in(file);
        std::string read;
        in >> read;
        if (read != "tried") {
            refused = "a file written on the stick did not read back";
        }
    }
    if (driver > 0) {
        ::kill(driver, SIGKILL);
        ::waitpid(driver, nullptr, 0);
    }
    return refused;
}

} // namespace

bool sticksAllowed(StickFormat format, std::string& why) {
    const FormatTools tools = toolsOf(format);
    for (const char* program : {tools.mkfs, tools.driver}) {
        if (findProgram(program).empty()) {
            why = std::string("this system has no ") + program +
                  " (Debian: dosfstools, fusefat, exfatprogs, exfat-fuse)";
            return false;
        }
    }
    if (format == StickFormat::Exfat && ::access(kPlainMount, R_OK) != 0) {
        why = std::string("the tests' library for the exFAT driver's mount is not built: ") +
              kPlainMount;
        return false;
    }
    return deadDrivesAllowed(why) &&
           mountAllowedInChild([format](const fs::path& at) { return tryStick(at, format); },
                               std::string("a stick mounted by ") + tools.driver +
                                   " in a user and mount namespace",
                               why);
}

FatStick::FatStick(std::filesystem::path folder, StickFormat format, std::size_t bytes)
    : folder_(std::move(folder)), format_(format),
      image_(folder_.string() + toolsOf(format).imageSuffix) {
    std::string refused = enterTestNamespaces();
    if (refused.empty()) {
        refused = makeImage(image_, format_, bytes);
    }
    if (!refused.empty()) {
        refuseTestDisk("stick: " + refused);
    }
    // The content goes aside, the stick over the folder, the content onto the stick.
    const fs::path aside = folder_.string() + ".beforeStick";
    fs::rename(folder_, aside);
    fs::create_directory(folder_);
    startDriver();
    copyContent(aside, folder_);
    fs::remove_all(aside);
}

FatStick::~FatStick() {
    stopDriver();
}

void FatStick::startDriver() {
    const std::string refused = mountImage(image_, folder_, format_, driver_);
    if (!refused.empty()) {
        refuseTestDisk("stick: " + refused);
    }
    const int previous = mounted_;
    mounted_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (previous >= 0) {
        ::close(previous);
    }
}

void FatStick::stopDriver() {
    if (mounted_ >= 0) {
        ::close(mounted_);
        mounted_ = -1;
    }
    if (driver_ < 0) {
        return;
    }
    // Unmounted, the driver reads the end of its connection, writes what it keeps and ends.
    if (::umount2(folder_.c_str(), 0) != 0) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(driver_, nullptr, WNOHANG) != driver_) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(driver_, SIGKILL);
            ::waitpid(driver_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    driver_ = -1;
}

void FatStick::pull() {
    if (driver_ < 0) {
        return;
    }
    ::kill(driver_, SIGKILL);
    ::waitpid(driver_, nullptr, 0);
    driver_ = -1;
}

void FatStick::plugIn() {
    if (driver_ >= 0) {
        return;
    }
    ::umount2(folder_.c_str(), MNT_DETACH);
    startDriver();
}

void FatStick::keepWhatItHolds() {
    plugIn();
    const fs::path held = folder_.string() + ".onStick";
    fs::create_directory(held);
    copyContent(folder_, held);
    stopDriver();
    copyContent(held, folder_);
    fs::remove_all(held);
}

} // namespace zeltest
